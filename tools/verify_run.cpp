#include "verify_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "unlisted_folders.h"
#include "zelvo/ascii_case.h"
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_registry.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/line_reader.h"
#include "zelvo/list_entries.h"
#include "zelvo/par2_index.h"
#include "zelvo/posix_file.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/signature.h"
#include "zelvo/signature_text.h"

namespace zelvo {

VerifyRun::VerifyRun(console::Console& out, const VerifyOptions& options)
    : out_(out),
      options_(options),
      progress_(options.status_only || options.json ? nullptr : ProgressLine::ForTerminal()),
      json_(options.json ? std::make_unique<JsonRecords>(out) : nullptr),
      lines_(options.jobs, *this, progress_.get(), options.range_readers, names_),
      signatures_(out, options) {}

VerifyRun::~VerifyRun() {
  if (embedded_folder_ >= 0) ::close(embedded_folder_);
}

void VerifyRun::Plan(const std::vector<SfvToCheck>& lists) {
  plans_.clear();
  plans_.push_back(MakePlan(lists));
}

VerifyRun::ActivePlan VerifyRun::MakePlan(const std::vector<SfvToCheck>& lists) {
  ActivePlan plan;
  const bool digests = std::any_of(lists.begin(), lists.end(), [](const SfvToCheck& list) {
    return list.kind != ChecksumListKind::kSfv;
  });
  // A list alone shares no file with another: it is checked as it is read.
  if (digests && lists.size() > 1) {
    plan.group = PlanGroup(lists, names_, options_.unlisted ? &plan.listed : nullptr);
    plan.reads = SharedReads(plan.group.shared.size());
  }
  return plan;
}

void VerifyRun::Check(const SfvToCheck& sfv) {
  ++sfv_files_;
  const bool digest = sfv.kind != ChecksumListKind::kSfv;
  if (digest) ++digest_files_;
  list_shown_ = sfv.shown;
  if (!options_.quiet && !json_) {
    out_.Line(std::string(digest ? console::kProcessingChecksumFile : console::kProcessingSfv) +
              console::Printable(sfv.shown) + std::string(console::kProcessingSfvEnd));
  }
  if (!options_.tree) {
    CheckList(sfv, sfv.directory);
    list_shown_.clear();
    return;
  }
  if (sfv.folder >= 0) {
    CheckInFolder(sfv);
  } else {
    try {
      CheckList(sfv, sfv.directory);
    } catch (const FileError& error) {
      ReportUnreadableSfv(error);
    }
  }
  // Each SFV's folders are listed afresh: memory does not grow with the tree.
  names_.Forget();
  list_shown_.clear();
}

// The SFV and the names it lists are opened relative to its folder's
// descriptor, the one the walk holds, at any depth of the tree; the working
// directory never changes.
void VerifyRun::CheckInFolder(const SfvToCheck& sfv) {
  names_.SetFolder(sfv.folder);
  shown_prefix_ = sfv.directory;
  try {
    CheckList(sfv, "");
  } catch (const FileError& error) {
    ReportUnreadableSfv(error);  // named from the start directory (Shown)
  } catch (...) {
    shown_prefix_.clear();
    names_.SetFolder(AT_FDCWD);
    throw;
  }
  // The later roots of the run are named from the start directory.
  shown_prefix_.clear();
  names_.SetFolder(AT_FDCWD);
}

void VerifyRun::ReportUnreadableSfv(const FileError& error) {
  // -u reads the folder's SFVs again: this one is not reported twice.
  if (options_.unlisted) unreadable_sfvs_.insert(Shown(error.path()));
  ReportError(error);
}

std::string VerifyRun::Shown(const std::string& path) const {
  if (shown_prefix_.empty() || path.starts_with('/')) return path;
  if (path == ".") return shown_prefix_.substr(0, shown_prefix_.size() - 1);
  return shown_prefix_ + path;
}

namespace {

std::string_view KindName(ChecksumListKind kind) {
  switch (kind) {
    case ChecksumListKind::kSfv:
      return "sfv";
    case ChecksumListKind::kDigest:
      return "digest";
    case ChecksumListKind::kPar2:
      return "par2";
  }
  return "sfv";
}

// The list record's signature: present for a signed list, or for every list
// when a good signature is required.
std::optional<JsonSignature> JsonSignatureOf(const ListSignatureOutcome& outcome, bool required) {
  if (outcome.results.empty()) {
    if (!required) return std::nullopt;
    return JsonSignature{"none", "", "", ""};
  }
  JsonSignature json;
  json.state = outcome.overall == signature::SignatureState::kGood  ? "good"
               : outcome.overall == signature::SignatureState::kBad ? "bad"
                                                                    : "unchecked";
  // The signature that decided the state speaks for the list.
  for (const signature::SignatureResult& result : outcome.results) {
    if (result.state != outcome.overall) continue;
    json.by = result.signer;
    json.fingerprint = result.fingerprint;
    json.reason = result.reason;
    break;
  }
  return json;
}

}  // namespace

void VerifyRun::CheckList(const SfvToCheck& sfv, const std::string& directory) {
  // The list is opened once: its signature is checked over the bytes its
  // lines are then read from, whatever takes its name meanwhile. One that
  // cannot be opened is reported by its reader, as any list.
  const std::string path = directory + sfv.name;
  posix_file::UniqueFd opened(posix_file::OpenForReadingOrNone(path, names_.folder()));
  const ListSignatureOutcome signed_by =
      signatures_.Check(path, sfv.shown, names_.folder(), opened.get());
  if (json_) {
    json_->List(list_shown_, KindName(sfv.kind),
                JsonSignatureOf(signed_by, options_.require_signature));
  }
  const auto [plan, list] = PlannedList(sfv, directory);
  SfvToCheck here = sfv;
  here.directory = directory;
  CheckStream(here, list != nullptr ? plan : nullptr, opened.Release());
}

// Every list is checked as it is read (a planned one read again): memory
// does not grow with its length.
void VerifyRun::CheckStream(const SfvToCheck& list, ActivePlan* plan, int opened) {
  read_names_ = {};
  ListEntryReader entries(list, {}, names_.folder(), opened);
  lines_.CheckList(entries, list.directory, list.names_also_here, plan, options_.ignore_missing);
  if (options_.unlisted) ReportUnlisted(list, read_names_, plan);
  read_names_ = {};
}

void VerifyRun::Queued(const GroupLine& line) {
  if (line.kind != GroupLine::Kind::kNoEntry) checked_any_ = true;
}

std::pair<VerifyRun::ActivePlan*, const GroupList*> VerifyRun::PlannedList(
    const SfvToCheck& sfv, const std::string& directory) {
  if (sfv.folder_lists) {
    // A tree run: the plans of the folders the walk has left go first.
    while (!plans_.empty() && plans_.back().folder.expired()) plans_.pop_back();
    if (plans_.empty() || plans_.back().folder.lock() != sfv.folder_lists) {
      // The walk decided each list's kind.
      std::vector<SfvToCheck> lists = *sfv.folder_lists;
      for (SfvToCheck& list : lists) list.directory = directory;
      plans_.push_back(MakePlan(lists));
      plans_.back().folder = sfv.folder_lists;
    }
  }
  if (plans_.empty()) return {nullptr, nullptr};
  ActivePlan& plan = plans_.back();
  const std::vector<GroupList>& lists = plan.group.lists;
  for (std::size_t i = plan.next; i < lists.size(); ++i) {
    if (lists[i].directory == directory && lists[i].name == sfv.name) {
      plan.next = i + 1;
      return {&plan, &lists[i]};
    }
  }
  return {nullptr, nullptr};
}

namespace {

// A verdict as the lines print it (a line that is not checked never gets here).
ListedFileState StateOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::kGood:
      return ListedFileState::kGood;
    case Verdict::kBad:
      return ListedFileState::kBad;
    default:
      return ListedFileState::kMissing;
  }
}

}  // namespace

void VerifyRun::ReportUnlisted(const SfvToCheck& checked, const ListedNames& read_names,
                               const ActivePlan* plan) {
  const std::string& directory = checked.directory;
  // The digest file just checked counts as a list whatever its name.
  const std::string checked_digests =
      checked.kind == ChecksumListKind::kDigest ? checked.name : std::string();
  // Once per folder and run, after the first of its SFVs checked.
  const int at = names_.folder();
  struct stat folder_st {};
  if (::fstatat(at, directory.empty() ? "." : directory.c_str(), &folder_st, 0) != 0) {
    ReportError(FileError(errno, directory.empty() ? "." : directory));
    return;
  }
  if (!unlisted_done_.insert({folder_st.st_dev, folder_st.st_ino}).second) return;

  // What every SFV of the folder names, each name found as the check finds
  // it: the paths of the files it stands for.
  std::set<std::string> listed;
  // The folders below `directory` holding listed files: one reached through
  // a link to a folder is looked into only with --follow, as the walk does.
  std::set<std::string> folders{""};
  std::vector<FoundEntry> lists;
  try {
    lists = SearchDirectory(directory, "*", SearchKinds::kRegularFiles, {}, nullptr, at);
  } catch (const FileError& error) {
    ReportError(error);
    return;
  }
  const auto list_path = [&](const std::string& path) {
    if (!path.starts_with(directory)) return;
    const std::string below = WithoutDotParts(std::string_view(path).substr(directory.size()));
    const std::string folder = SplitPath(below).directory;
    if (IsUnlistedFolder(directory, folder, options_.follow, at)) folders.insert(folder);
    listed.emplace(below);
  };
  const auto list_name = [&](std::string_view name) {
    std::optional<std::string> path;
    try {
      path = names_.Resolve(directory, name);
    } catch (const FileError&) {
      return;  // a folder the name leads into cannot be listed: nothing found there
    }
    if (path) list_path(*path);
  };
  const auto list_read = [&](const ListedNames& read) {
    for (const std::string& path : read.paths) list_path(path);
    for (const std::string& name : read.names) list_name(name);
  };
  // The lists of the folder this run has read already give their files as
  // the check found them: the one just checked, and those its group's plan
  // read whole.
  std::set<std::string> read_lists{checked.name};
  list_read(read_names);
  if (plan != nullptr) {
    for (std::size_t i = 0; i < plan->listed.size(); ++i) {
      const GroupList& list = plan->group.lists[i];
      if (list.directory != directory || !plan->listed[i].whole) continue;
      read_lists.insert(list.name);
      list_read(plan->listed[i]);
    }
  }
  for (const FoundEntry& found : lists) {
    if (read_lists.contains(found.name)) continue;
    // The digest file just checked counts whatever its name.
    const bool checked = !checked_digests.empty() && found.name == checked_digests;
    if (!IsTreeListName(found.name) && !checked) continue;
    try {
      if (IsPar2IndexName(found.name)) {
        if (std::optional<Par2Index> index = ReadPar2Index(directory + found.name, at)) {
          for (const Par2File& file : index->files) list_name(file.name);
        }
        continue;
      }
      FileByteSource source(directory + found.name, at);
      const std::optional<DigestAlgorithm> named = AlgorithmOfListName(found.name);
      // A name that says no algorithm ("CHECKSUM", "*.DIGESTS") is told by its lines.
      const bool told_by_lines = !named && !checked && !EndsWithIgnoringCase(found.name, ".sfv");
      if (named || checked ||
          (told_by_lines &&
           DetectChecksumListFile(directory + found.name, at).kind == ChecksumListKind::kDigest)) {
        DigestLineReader reader(source, named);
        for (DigestLine line; reader.Next(line);) {
          if (line.kind != DigestLineKind::kComment) list_name(line.name);
        }
        continue;
      }
      LineReader reader(source, kVerifyRules.reading);
      for (std::string line; reader.Next(line);) {
        const LineOutcome entry = ClassifyLine(std::move(line), kVerifyRules);
        if (entry.kind == LineKind::kEntry) list_name(entry.name);
      }
    } catch (const FileError& error) {
      // A sibling SFV that cannot be read: the rest still counts.
      if (!unreadable_sfvs_.contains(Shown(error.path()))) ReportError(error);
    }
  }
  std::vector<std::string> unlisted;
  for (const std::string& folder : folders) {
    std::vector<FoundEntry> files;
    try {
      files = folder.empty() ? std::move(lists)
                             : SearchDirectory(directory + folder, "*", SearchKinds::kRegularFiles,
                                               {}, nullptr, at);
    } catch (const FileError& error) {
      ReportError(error);
      continue;
    }
    for (const FoundEntry& file : files) {
      if (IsChecksumListName(file.name) || IsTemporaryName(file.name)) continue;
      // An index and its recovery volumes: the set's own files.
      if (EndsWithIgnoringCase(file.name, ".par2")) continue;
      if (folder.empty() && !checked_digests.empty() && file.name == checked_digests) continue;
      if (listed.contains(folder + file.name)) continue;
      // Looked into last: a listed file is never opened for it.
      if (signature::IsSignatureFile(directory + folder + file.name, at)) continue;
      unlisted.push_back(directory + folder + file.name);
    }
  }
  std::sort(unlisted.begin(), unlisted.end());
  for (const std::string& path : unlisted) {
    if (json_) {
      json_->Unlisted(Shown(path));
    } else {
      out_.Line("UNLISTED: " + console::Printable(Shown(path)));
    }
    ++unlisted_;
  }
}

void VerifyRun::CheckEmbedded(const SfvToCheck& file) {
  if (file.folder >= 0 && (embedded_folder_ < 0 || shown_prefix_ != file.directory)) {
    LeaveFolder();  // the files of the folder before are reported first
    // The walk closes its descriptor when it moves on; the queued files are
    // read after that, so the run keeps a descriptor of its own.
    embedded_folder_ = ::fcntl(file.folder, F_DUPFD_CLOEXEC, 0);
    if (embedded_folder_ < 0) {
      ReportError(FileError(errno, file.directory + file.name));
      return;
    }
    names_.SetFolder(embedded_folder_);
    shown_prefix_ = file.directory;
  }
  const std::string directory = file.folder >= 0 ? std::string() : file.directory;
  const std::optional<std::string> crc = EmbeddedCrcText(file.name);
  // A name the user typed is taken as written: one that names no file is
  // missing, whatever it holds.
  const bool missing = file.folder < 0 && !IsExistingFile(directory + file.name, names_.folder());
  if (!crc && !missing) {
    if (options_.quiet) return;
    lines_.Drain();  // in order with the files before it
    if (json_) {
      json_->Message("", std::string(console::kCheckingFile) + Shown(directory + file.name) +
                             std::string(console::kCheckingFileEnd) +
                             std::string(console::kNoCrcInName));
      return;
    }
    out_.Line(std::string(console::kCheckingFile) +
              console::Printable(Shown(directory + file.name)) +
              std::string(console::kCheckingFileEnd) + std::string(console::kNoCrcInName));
    return;
  }
  checked_any_ = true;
  LineOutcome entry;
  entry.kind = LineKind::kEntry;
  entry.name = file.name;
  entry.text = crc.value_or("");  // the GOOD test looks for the file's CRC here
  // The file is read by its exact name: no other letter case, no trimming.
  GroupLine line;  // an SFV line: the CRC stands in its text
  line.entry = entry;
  CheckTask task{directory, std::move(entry), &names_};
  task.file = GivenFile{directory + file.name, std::nullopt, names_.folder()};
  lines_.Add(std::move(line), std::move(task));
}

void VerifyRun::LeaveFolder() {
  lines_.Drain();
  if (embedded_folder_ < 0) return;
  shown_prefix_.clear();
  names_.SetFolder(AT_FDCWD);
  ::close(std::exchange(embedded_folder_, -1));
}

void VerifyRun::ReportUnreadable(const FileError& error) {
  ReportError(error);
}

void VerifyRun::ReportNothingMatched(const std::string& argument) {
  if (json_) {
    json_->Message("", std::string(console::kNothingToDoFor) + argument);
  } else {
    out_.Line(std::string(console::kNothingToDoFor) + console::Printable(argument));
  }
  ++unmatched_;
}

void VerifyRun::Say(std::string_view text) {
  if (json_) {
    json_->Message(list_shown_, text);
  } else {
    out_.Line(text);
  }
}

int VerifyRun::NothingToDo() {
  Say(console::kNothingToDo);
  if (json_) WriteSummary();
  return 1;
}

int VerifyRun::Stop(const FileError& error) {
  // The lines after the one that ended the run are not reported, as in the text.
  // A listed file that ended the run has its file record already.
  if (!stop_reported_) {
    json_->Message(list_shown_, error.what());
    ++unreadable_;
  }
  WriteSummary();
  return 1;
}

void VerifyRun::ReportError(const FileError& error) {
  if (json_) {
    json_->Message(list_shown_, shown_prefix_.empty() ? error.what()
                                                      : error.WithPath(Shown(error.path())).what());
    ++unreadable_;
    return;
  }
  if (shown_prefix_.empty()) {
    out_.Report(error);
  } else {
    out_.Report(error.WithPath(Shown(error.path())));
  }
  ++unreadable_;
}

void VerifyRun::BeginLine(const GroupLine& line, const CheckTask& task, std::uint64_t) {
  // A line that holds no entry names no file.
  if (line.kind == GroupLine::Kind::kNoEntry) {
    if (json_ || options_.quiet || line.note != DigestLineNote::kNotAChecksumLine) return;
    out_.Begin("Line " + std::to_string(line.number) + " of " + console::Printable(list_shown_) +
               std::string(console::kCheckingFileEnd));
    return;
  }
  // A file checked by its own name is named by its path.
  const std::string name = console::Printable(
      options_.embedded ? Shown(task.directory + task.entry.name) : task.entry.name);
  const std::string heading = options_.quiet ? std::string()
                                             : std::string(console::kCheckingFile) + name +
                                                   std::string(console::kCheckingFileEnd);
  // The progress stands after the line on a shared terminal, else it names the file.
  if (progress_) progress_->SetLead(progress_->SharesLineWithOutput() ? heading : name);
  if (!options_.quiet && !json_) out_.Begin(heading);
}

void VerifyRun::ReportReadFailure(const CheckTask& task, const std::exception_ptr& failure,
                                  const GroupLine* line) {
  try {
    std::rethrow_exception(failure);
  } catch (const DigestError& error) {
    // The crypto library refused the algorithm (a FIPS-only set-up): the
    // line is not checked, never bad.
    ReportNotChecked(task, error.what(), line);
  } catch (const FileError& error) {
    if (json_) {
      const bool changed = error.reason() == kChangedWhileReadText;
      WriteFile(task, line, nullptr, changed ? kJsonChangedWhileRead : kJsonUnreadable,
                shown_prefix_.empty() ? error.what() : error.WithPath(Shown(error.path())).what());
      ++unreadable_;
      if (!options_.tree && !options_.embedded) {
        stop_reported_ = true;
        throw;
      }
      return;
    }
    // A listed file that cannot be read ends an SFV check; a tree run and a
    // check of files by their names go on past it.
    if (!options_.tree && !options_.embedded) throw;
    ReportError(error);  // not checked: counted unreadable, not bad
  }
}

std::string VerifyRun::Listed(const CheckTask& task) {
  const std::string& name = task.entry.name;
  return name.starts_with('/') ? name : task.directory + name;
}

void VerifyRun::ReportNotChecked(const CheckTask& task, const std::string& why,
                                 const GroupLine* line) {
  ++not_checked_;
  if (json_) {
    WriteFile(task, line, nullptr, kJsonNotChecked, why);
  } else if (!options_.quiet) {
    out_.End(std::string(console::kNotChecked) + console::Printable(why));
  } else {
    out_.Line(std::string(console::kQuietNotChecked) + console::Printable(Shown(Listed(task))) +
              " (" + console::Printable(why) + ")");
  }
}

void VerifyRun::EndLine(const GroupLine& line, const CheckTask& task, const LineResult& result) {
  if (options_.unlisted && line.kind != GroupLine::Kind::kNoEntry) {
    // -u: the file as the check found it; a file the check found no way to
    // read (or did not look for) by its name, looked up again.
    if (!result.opened.empty()) {
      read_names_.paths.push_back(result.opened);
    } else if (result.error || result.verdict != Verdict::kMissing) {
      read_names_.names.push_back(line.entry.name);
    }
  }
  switch (result.verdict) {
    case Verdict::kNotSupported:
      ReportNotChecked(task, line.tag + std::string(console::kIsNotSupported), &line);
      return;
    case Verdict::kNoEntry:
      ReportNoEntry(line);
      return;
    default:
      break;
  }
  bytes_ += result.bytes;
  if (result.error) {
    ReportReadFailure(task, result.error, &line);
    return;
  }
  ReportVerdict(StateOf(result.verdict), task, result.opened, line, result.read);
}

void VerifyRun::ReportNoEntry(const GroupLine& line) {
  ++not_entries_;
  const bool outside = line.note == DigestLineNote::kOutsideSignedPart;
  if (json_) {
    json_->NoEntry(list_shown_, line.number, kJsonNotAChecksumLine,
                   outside ? "outside the signed part" : "");
    return;
  }
  const std::string list = console::Printable(list_shown_);
  if (outside) {
    out_.Line(std::string(console::kQuietNotChecked) + list +
              " (text outside the signed part left out)");
  } else if (!options_.quiet) {
    out_.End(std::string(console::kNotChecked) + "not a checksum line");
  } else {
    out_.Line(std::string(console::kQuietNotChecked) + list + " line " +
              std::to_string(line.number) + " (not a checksum line)");
  }
}

namespace {

// The CRC an SFV line's text gives: its last word.
std::string CrcTextOf(std::string_view text) {
  const std::size_t end = text.find_last_not_of(" \t");
  if (end == std::string_view::npos) return {};
  const std::size_t blank = text.find_last_of(" \t", end);
  const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
  return std::string(text.substr(start, end + 1 - start));
}

std::string CrcHex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
  return text;
}

}  // namespace

void VerifyRun::WriteFile(const CheckTask& task, const GroupLine* line, const FileRead* read,
                          std::string_view verdict, const std::string& reason) {
  ++files_;
  JsonFile file;
  file.verdict = verdict;
  file.reason = reason;
  const bool found = read != nullptr && read->found;
  if (line == nullptr || options_.embedded) {
    // -e: the file by its path, against the CRC in its name.
    file.name = Shown(task.directory + task.entry.name);
    file.checks.push_back(
        {"crc32", task.entry.text, found ? std::optional(CrcHex(read->crc)) : std::nullopt});
    json_->File(file);
    return;
  }
  file.list = list_shown_;
  file.line = line->number;
  file.name = line->entry.name;
  if (line->kind == GroupLine::Kind::kSfv) {
    file.checks.push_back({"crc32", CrcTextOf(line->entry.text),
                           found ? std::optional(CrcHex(read->crc)) : std::nullopt});
  } else if (line->kind == GroupLine::Kind::kDigest) {
    const std::string expected = DigestHex(line->digest);
    for (const DigestAlgorithm algorithm : line->algorithms) {
      const DigestBytes* actual = found ? read->Result(algorithm) : nullptr;
      // A file read shows the digests computed; one not read, what the line may be in.
      if (found && actual == nullptr) continue;
      file.checks.push_back({std::string(DigestName(algorithm)), expected,
                             actual ? std::optional(DigestHex(*actual)) : std::nullopt});
    }
  }
  if (line->size) {
    file.size_expected = line->size;
    if (found) file.size_actual = read->size;
  }
  json_->File(file);
}

void VerifyRun::ReportVerdict(ListedFileState verdict, const CheckTask& task,
                              const std::string& opened, const GroupLine& line,
                              const FileRead& read) {
  if (json_) {
    WriteFile(task, &line, &read,
              verdict == ListedFileState::kGood  ? kJsonGood
              : verdict == ListedFileState::kBad ? kJsonBad
                                                 : kJsonMissing,
              "");
  }
  if (verdict == ListedFileState::kGood) {
    ++good_;
    if (!options_.quiet && !json_) out_.End(console::kGood);
    return;
  }
  found_bad_ = true;
  ++(verdict == ListedFileState::kMissing ? missing_ : bad_);
  if (json_) return;
  if (!options_.quiet) {
    // An SFV line says BAD! for a missing file, as SFV checkers always have.
    const bool missing =
        verdict == ListedFileState::kMissing && line.kind == GroupLine::Kind::kDigest;
    out_.End(missing ? console::kMissing : console::kBad);
  } else {
    // The file as opened; a missing one as the line names it (an absolute name as it stands).
    out_.Line(std::string(verdict == ListedFileState::kMissing ? "MISSING: " : "BAD: ") +
              console::Printable(Shown(opened.empty() ? Listed(task) : opened)));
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
  // Lines of an algorithm that cannot be computed are counted only where there are some.
  char not_supported[64] = "";
  if (not_checked_ > 0) {
    std::snprintf(not_supported, sizeof not_supported, ", %llu not supported",
                  static_cast<unsigned long long>(not_checked_));
  }
  std::snprintf(text, sizeof text,
                "Checked %llu %s %s: %llu good, %llu bad, %llu missing, %llu unreadable%s; "
                "%llu bytes read in %.2f seconds (%.1f MB/s)",
                static_cast<unsigned long long>(sfv_files_), digest_files_ > 0 ? "checksum" : "SFV",
                sfv_files_ == 1 ? "file" : "files", static_cast<unsigned long long>(good_),
                static_cast<unsigned long long>(bad_), static_cast<unsigned long long>(missing_),
                static_cast<unsigned long long>(unreadable_), not_supported,
                static_cast<unsigned long long>(bytes_), seconds, rate);
  return text;
}

void VerifyRun::WriteSummary() {
  json_->Summary({files_, good_, bad_, missing_, not_checked_, unreadable_, sfv_files_});
}

int VerifyRun::Finish() {
  const bool all_checked =
      unreadable_ == 0 && unmatched_ == 0 && not_checked_ == 0 && not_entries_ == 0;
  // A BAD signature fails the run whatever the files say; a list without a
  // good one fails it only when every list must have one.
  const std::string_view verdict = found_bad_ || signatures_.bad() ? console::kThereWereBadFiles
                                   : !checked_any_                 ? console::kNothingToDo
                                   : !all_checked || signatures_.unproven()
                                       ? console::kNotEveryFileChecked
                                       : console::kAllGood;
  // A quiet run of good files says nothing at all (no mail from a cron job);
  // UNLISTED and signature lines are findings, closed as any other output.
  if (options_.quiet && verdict == console::kAllGood && unlisted_ == 0 && !signatures_.findings()) {
    return 0;
  }
  if (signatures_.bad()) Say(signature::kSignatureIsBad);
  // The closing line: the verdict, or in a tree run the summary after it.
  if (!options_.quiet || !options_.tree) Say(verdict);
  if (options_.tree) Say(Summary());
  if (json_) WriteSummary();
  return verdict == console::kAllGood ? 0 : 1;
}

}  // namespace zelvo
