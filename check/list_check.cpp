#include "zelvo/list_check.h"

#include <limits.h>

#include <optional>
#include <utility>

#include "zelvo/crc32.h"
#include "zelvo/file_digests.h"
#include "zelvo/streamed_task.h"

namespace zelvo {

void ListReporter::ReadAgain(const std::string& path, int folder, DigestSet& digests) {
  try {
    FileDigests(path, LookAtFileAt(folder, path), digests, ProgressTarget::kNone, {}, folder);
  } catch (const FileError&) {
  }
}

ListChecker::ListChecker(int jobs, ListReporter& reporter, ReadProgress* progress,
                         int range_readers, SharedNameResolver& names)
    : reporter_(reporter), names_(names), checker_(jobs, *this, progress, range_readers) {}

void ListChecker::CheckList(ListEntryReader& entries, const std::string& directory, bool also_here,
                            GroupReads* group, bool pass_over_missing) {
  judge_ = {};
  bool guessed_line_added = false;
  for (GroupLine entry;;) {
    bool more = false;
    try {
      more = entries.Next(entry);
    } catch (const FileError&) {
      checker_.Drain();  // the lines before the failure are reported first
      throw;
    }
    // Looked at between lines: the files read ahead are dropped unseen.
    if (!more || reporter_.StopRequested()) break;
    Turn turn{std::move(entry), entries.bytes_consumed()};
    const GroupLine& line = turn.line;
    // While no line has settled the list's algorithm, one line is judged
    // (read again for the other candidates where the likeliest did not
    // match) before the next is added: later files are read once.
    if (line.kind == GroupLine::Kind::kDigest &&
        judge_.Guessing(line.algorithms, line.section_named) &&
        std::exchange(guessed_line_added, true)) {
      checker_.Drain();
    }
    CheckTask task = group != nullptr
                         ? PlannedTask(*group, directory, turn, also_here)
                         : StreamedTask(directory, turn.line, names_, judge_, also_here);
    if (pass_over_missing && IsMissing(line, directory, task)) continue;
    reporter_.Queued(line);
    turns_.push_back(std::move(turn));
    checker_.Add(std::move(task));
  }
  if (!reporter_.StopRequested()) checker_.Drain();
}

void ListChecker::Add(GroupLine line, CheckTask task) {
  turns_.push_back({std::move(line)});
  checker_.Add(std::move(task));
}

CheckTask ListChecker::PlannedTask(GroupReads& group, const std::string& directory, Turn& turn,
                                   bool also_here) {
  GroupLine& line = turn.line;
  const bool entry = line.kind == GroupLine::Kind::kSfv || line.kind == GroupLine::Kind::kDigest;
  bool later = false;
  std::optional<ListedNameResolver::Found> found;
  if (entry) {
    found = FindLineFile(names_, directory, line,
                         also_here && line.kind == GroupLine::Kind::kDigest, later);
  }
  const std::size_t shared =
      found ? group.group.Find(KeyOfFile(found->path, line.further.universal_newlines)) : kNoFile;
  if (shared == kNoFile) {
    // No other line of the group names the file: checked as in a list alone.
    return StreamedTask(directory, line, names_, judge_, std::move(found), later);
  }
  line.file = shared;
  turn.group = &group;
  if (!group.reads.TakeRead(shared, found->path)) {
    // An earlier line's task reads it.
    CheckTask task{directory, {line.entry.kind, line.entry.name, {}}, &names_};
    task.reads = false;
    return task;
  }
  // The file is read as found, with every digest the group's lines need:
  // its name is not looked up again (a CRC alone is read in ranges).
  const SharedFile& file = group.group.shared[shared];
  turn.reads_file = true;
  return CheckTask{directory,
                   {line.entry.kind, line.entry.name, {}},
                   &names_,
                   GivenFile{std::move(found->path), found->facts, names_.folder()},
                   {file.Digests(), file.needs_crc, file.universal_newlines}};
}

bool ListChecker::IsMissing(const GroupLine& line, const std::string& directory, CheckTask& task) {
  switch (line.kind) {
    case GroupLine::Kind::kNotSupported:
    case GroupLine::Kind::kNoEntry:
      return false;
    case GroupLine::Kind::kDigest:
      return line.file == kNoFile;  // looked up already
    case GroupLine::Kind::kSfv:
      break;
  }
  // Found already: a file the group shares, or one looked up with its plan.
  if (task.file || !task.reads || line.file != kFindLater) return false;
  if (directory.size() + line.entry.name.size() >= PATH_MAX) return false;
  std::optional<ListedNameResolver::Found> found;
  try {
    found = FindListedFile(names_, directory, line.entry.name);
  } catch (const FileError&) {
    return false;  // the check reports the folder that cannot be read
  }
  if (!found) return true;
  task.file = GivenFile{std::move(found->path), found->facts, names_.folder()};
  return false;
}

void ListChecker::Begin(const CheckTask& task) {
  // Tasks begin in the order they are reported: the line's turn is the front one.
  const Turn& turn = turns_.front();
  reporter_.BeginLine(turn.line, task, turn.list_end);
}

void ListChecker::End(const CheckTask& task, const CheckOutcome& outcome) {
  const Turn turn = std::move(turns_.front());  // its line goes with it
  turns_.pop_front();
  const LineResult result = ResultOf(turn, task, outcome);
  reporter_.EndLine(turn.line, task, result);
}

LineResult ListChecker::ResultOf(const Turn& turn, const CheckTask& task,
                                 const CheckOutcome& outcome) {
  const GroupLine& line = turn.line;
  LineResult result;
  result.verdict = JudgeEntry(line, FileRead{}, judge_);
  if (result.verdict == Verdict::kNotSupported || result.verdict == Verdict::kNoEntry) {
    return result;
  }
  FileRead& read = result.read;
  std::exception_ptr failure = outcome.error;
  std::string opened = outcome.result.path;
  // A file found when its task was added (a file by its own name, a digest
  // line's file) is named by the task.
  const auto found_by_task = [&] {
    return outcome.crc != kMissingFileCrc || IsExistingFile(task.file->path, task.file->folder);
  };
  // Found by the check: a line too long to look up as it stands, in a folder
  // that could not be read, a lone list's line, or a planned SFV line whose
  // file was not there (looked up again, as in a list checked alone).
  const bool found_by_check =
      line.file == kFindLater || (line.kind == GroupLine::Kind::kSfv && line.file == kNoFile);
  if (found_by_check) {
    if (!failure && outcome.digests) {
      // The set holds what the line needs: its own digests and its further columns'.
      read =
          line.further.digests.empty()
              ? ReadOfDigests(*outcome.digests, line.algorithms, outcome.crc)
              : ReadOfDigests(*outcome.digests, ReadAlgorithms(line, line.algorithms), outcome.crc);
      read.size = outcome.result.bytes;
    } else if (!failure && line.kind == GroupLine::Kind::kSfv) {
      read.found = task.file ? found_by_task() : outcome.result.state != ListedFileState::kMissing;
      read.crc = outcome.crc;
    }
    if (task.file) opened = task.file->path;
    result.bytes = outcome.result.bytes;
  } else if (line.file != kNoFile) {
    const SharedFile& file = turn.group->group.shared[line.file];
    if (turn.reads_file) {
      FileRead first;
      if (outcome.digests) {
        first = ReadOfDigests(*outcome.digests, file.Digests(), outcome.crc);
        first.size = outcome.result.bytes;
      } else {
        first.crc = outcome.crc;
        first.found = found_by_task();
      }
      turn.group->reads.Keep(line.file, file, first, outcome.error);
      result.bytes = outcome.result.bytes;
    }
    SharedReads::Held held = turn.group->reads.Report(line.file, file);
    failure = std::move(held.error);
    opened = std::move(held.path);
    read = std::move(held.read);
  }
  if (failure) {
    result.error = std::move(failure);
    result.opened = std::move(opened);
    return result;
  }
  // A digest the likeliest algorithm did not give may be in another: the
  // file is read once more for those.
  const auto read_again = [&](DigestSet& digests) {
    if (opened.empty()) return;
    reporter_.ReadAgain(opened, names_.folder(), digests);
    if (!digests.finished()) return;
    result.bytes += digests.size();
    for (const DigestAlgorithm tried : line.algorithms) {
      if (const DigestBytes* digest = digests.Result(tried)) {
        result.read_again.emplace_back(tried, *digest);
      }
    }
  };
  result.verdict = JudgeEntry(line, read, judge_, &result.algorithm, read_again);
  if (result.verdict == Verdict::kMissing && line.kind == GroupLine::Kind::kDigest) {
    result.algorithm = judge_.AlgorithmsFor(line.algorithms).front();
  }
  if (read.found) result.opened = std::move(opened);
  return result;
}

}  // namespace zelvo
