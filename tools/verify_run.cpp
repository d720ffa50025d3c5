#include "verify_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "zelvo/atomic_file.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/line_reader.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {

VerifyRun::VerifyRun(console::Console& out, const VerifyOptions& options)
    : out_(out),
      options_(options),
      progress_(ProgressLine::ForTerminal()),
      checker_(options.jobs, *this, progress_.get(), options.range_readers) {
  // A folder that may be entered but not read can still be come back to.
  if (options.tree) start_folder_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

VerifyRun::~VerifyRun() {
  if (start_folder_ >= 0) ::close(start_folder_);
}

void VerifyRun::Check(const SfvToCheck& sfv) {
  ++sfv_files_;
  if (!options_.quiet) {
    out_.LineNow(std::string(console::kProcessingSfv) + PrintableName(sfv.shown) +
                 std::string(console::kProcessingSfvEnd));
  }
  if (!options_.tree) {
    CheckLines(sfv);
    return;
  }
  try {
    if (sfv.folder >= 0) {
      CheckInFolder(sfv);
    } else {
      CheckLines(sfv);
    }
  } catch (const FileError& error) {
    ReportError(error);
  }
  // Each SFV's folders are listed afresh: memory does not grow with the tree.
  names_.Forget();
}

// The SFV and the names it lists are opened within its folder, entered by its
// descriptor: the folder the walk holds, at any depth of the tree.
void VerifyRun::CheckInFolder(const SfvToCheck& sfv) {
  if (start_folder_ < 0 || ::fchdir(sfv.folder) != 0) {
    throw FileError(start_folder_ < 0 ? EBADF : errno, sfv.directory + sfv.name);
  }
  shown_prefix_ = sfv.directory;
  SfvToCheck here = sfv;
  here.directory.clear();
  try {
    CheckLines(here);
  } catch (...) {
    shown_prefix_.clear();
    [[maybe_unused]] const int back = ::fchdir(start_folder_);
    throw;
  }
  shown_prefix_.clear();
  // The later roots of the run are named from the start directory.
  if (::fchdir(start_folder_) != 0) throw FileError(errno, ".");
}

std::string VerifyRun::Shown(const std::string& path) const {
  if (shown_prefix_.empty() || path.starts_with('/')) return path;
  if (path == ".") return shown_prefix_.substr(0, shown_prefix_.size() - 1);
  return shown_prefix_ + path;
}

void VerifyRun::CheckLines(const SfvToCheck& sfv) {
  FileByteSource source(sfv.directory + sfv.name);
  LineReader reader(source, kVerifyRules.reading);
  std::string line;
  for (;;) {
    bool more = false;
    try {
      more = reader.Next(line);
    } catch (const FileError&) {
      checker_.Drain();  // the lines before the failure are reported first
      throw;
    }
    if (!more) break;
    LineOutcome outcome = ClassifyLine(std::move(line), kVerifyRules);
    if (outcome.kind != LineKind::kEntry) continue;
    checked_any_ = true;
    checker_.Add({sfv.directory, std::move(outcome), &names_});
  }
  checker_.Drain();
  if (options_.unlisted) ReportUnlisted(sfv.directory);
}

namespace {

// A folder part of a listed name that stays below the SFV's folder.
bool IsSubfolder(std::string_view folder) {
  if (folder.empty() || folder.front() == '/') return false;
  for (std::string_view rest = folder; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return true;
}

std::optional<std::pair<dev_t, ino_t>> FileId(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

void VerifyRun::ReportUnlisted(const std::string& directory) {
  // What every SFV of the folder names, found as the check finds it.
  std::set<std::pair<dev_t, ino_t>> listed;
  std::set<std::string> folders{""};  // below `directory`
  for (const FoundEntry& sfv : SearchDirectory(directory, "*.sfv", SearchKinds::kRegularFiles)) {
    FileByteSource source(directory + sfv.name);
    LineReader reader(source, kVerifyRules.reading);
    for (std::string line; reader.Next(line);) {
      const LineOutcome entry = ClassifyLine(std::move(line), kVerifyRules);
      if (entry.kind != LineKind::kEntry) continue;
      const std::optional<std::string> path = names_.Resolve(directory, entry.name);
      if (!path) continue;
      if (const auto id = FileId(*path)) listed.insert(*id);
      if (!path->starts_with(directory)) continue;
      const std::string folder =
          SplitPath(std::string_view(*path).substr(directory.size())).directory;
      if (IsSubfolder(folder)) folders.insert(folder);
    }
  }
  std::vector<std::string> unlisted;
  for (const std::string& folder : folders) {
    for (const FoundEntry& file :
         SearchDirectory(directory + folder, "*", SearchKinds::kRegularFiles)) {
      if (MaskMatches("*.sfv", file.name) || IsTemporaryName(file.name)) continue;
      const auto id = FileId(directory + folder + file.name);
      if (id && !listed.contains(*id)) unlisted.push_back(folder + file.name);
    }
  }
  std::sort(unlisted.begin(), unlisted.end());
  for (const std::string& name : unlisted) out_.LineNow("UNLISTED: " + PrintableName(name));
}

void VerifyRun::CheckEmbedded(const SfvToCheck& file) {
  if (file.folder >= 0 && (!in_folder_ || shown_prefix_ != file.directory)) {
    LeaveFolder();  // the files of the folder before are reported first
    if (start_folder_ < 0 || ::fchdir(file.folder) != 0) {
      ReportError(FileError(start_folder_ < 0 ? EBADF : errno, file.directory + file.name));
      return;
    }
    in_folder_ = true;
    shown_prefix_ = file.directory;
  }
  const std::string directory = file.folder >= 0 ? std::string() : file.directory;
  const std::optional<std::string> crc = EmbeddedCrcText(file.name);
  if (!crc) {
    if (options_.quiet) return;
    checker_.Drain();  // in order with the files before it
    out_.LineNow(std::string(console::kCheckingFile) + PrintableName(Shown(directory + file.name)) +
                 std::string(console::kCheckingFileEnd) + std::string(console::kNoCrcInName));
    return;
  }
  checked_any_ = true;
  LineOutcome entry;
  entry.kind = LineKind::kEntry;
  entry.name = file.name;
  entry.text = *crc;  // the GOOD test looks for the file's CRC here
  checker_.Add({directory, std::move(entry), &names_});
}

void VerifyRun::LeaveFolder() {
  checker_.Drain();
  if (!in_folder_) return;
  in_folder_ = false;
  shown_prefix_.clear();
  names_.Forget();
  if (::fchdir(start_folder_) != 0) throw FileError(errno, ".");
}

void VerifyRun::ReportUnreadable(const FileError& error) {
  ReportError(error);
}

void VerifyRun::ReportNothingMatched(const std::string& argument) {
  out_.Line(std::string(console::kNothingToDoFor) + PrintableName(argument));
  ++unmatched_;
}

void VerifyRun::ReportError(const FileError& error) {
  if (shown_prefix_.empty()) {
    out_.Report(error);
  } else {
    out_.Report(FileError(error.error_number(), Shown(error.path())));
  }
  ++unreadable_;
}

void VerifyRun::Begin(const CheckTask& task) {
  if (options_.quiet) return;
  // A file checked by its own name is named by its path.
  const std::string name =
      options_.embedded ? Shown(task.directory + task.entry.name) : task.entry.name;
  out_.Begin(std::string(console::kCheckingFile) + PrintableName(name) +
             std::string(console::kCheckingFileEnd));
}

void VerifyRun::End(const CheckTask& task, const CheckOutcome& outcome) {
  if (outcome.error) {
    if (!options_.tree) std::rethrow_exception(outcome.error);
    try {
      std::rethrow_exception(outcome.error);
    } catch (const FileError& error) {
      ReportError(error);  // not checked: counted unreadable, not bad
      return;
    }
  }
  const Verdict verdict = outcome.result.verdict;
  bytes_ += outcome.result.bytes;
  if (verdict == Verdict::kGood) {
    ++good_;
    if (!options_.quiet) out_.End(console::kGood);
    return;
  }
  found_bad_ = true;
  ++(verdict == Verdict::kMissing ? missing_ : bad_);
  if (!options_.quiet) {
    out_.End(console::kBad);
  } else {
    // The file as opened; a missing one as the line names it (an absolute name as it stands).
    const std::string& opened = outcome.result.path;
    const std::string& name = task.entry.name;
    const std::string listed = name.starts_with('/') ? name : task.directory + name;
    out_.LineNow(std::string(verdict == Verdict::kMissing ? "MISSING: " : "BAD: ") +
                 PrintableName(Shown(opened.empty() ? listed : opened)));
  }
}

std::string VerifyRun::Summary() const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0.0;
  char text[256];
  if (options_.embedded) {
    std::snprintf(text, sizeof text,
                  "Checked by the CRC in their names: %llu good, %llu bad, %llu missing, %llu "
                  "unreadable; %llu bytes read in %.2f seconds (%.1f MB/s)",
                  static_cast<unsigned long long>(good_), static_cast<unsigned long long>(bad_),
                  static_cast<unsigned long long>(missing_),
                  static_cast<unsigned long long>(unreadable_),
                  static_cast<unsigned long long>(bytes_), seconds, rate);
    return text;
  }
  std::snprintf(text, sizeof text,
                "Checked %llu SFV files: %llu good, %llu bad, %llu missing, %llu unreadable; "
                "%llu bytes read in %.2f seconds (%.1f MB/s)",
                static_cast<unsigned long long>(sfv_files_), static_cast<unsigned long long>(good_),
                static_cast<unsigned long long>(bad_), static_cast<unsigned long long>(missing_),
                static_cast<unsigned long long>(unreadable_),
                static_cast<unsigned long long>(bytes_), seconds, rate);
  return text;
}

int VerifyRun::Finish() {
  const bool all_checked = unreadable_ == 0 && unmatched_ == 0;
  const std::string_view verdict = found_bad_      ? console::kThereWereBadFiles
                                   : !checked_any_ ? console::kNothingToDo
                                   : !all_checked  ? console::kNotEveryFileChecked
                                                   : console::kAllGood;
  // The closing line: the verdict, or in a tree run the summary after it.
  if (!options_.quiet || !options_.tree) out_.Line(verdict);
  if (options_.tree) out_.Line(Summary());
  return verdict == console::kAllGood ? 0 : 1;
}

}  // namespace zelvo
