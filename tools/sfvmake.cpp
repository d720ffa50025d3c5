// sfvmake: writes an SFV file for every regular file that matches the masks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console.h"
#include "ordered_checker.h"
#include "sfv_tree.h"
#include "signal_cleanup.h"
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/reader_count.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {
namespace {

struct Match {
  std::string path;  // as opened, relative to the start directory
  FoundEntry entry;
};

// Every mask in turn; a file matched twice is listed once, and no temporary
// file of an SFV writer is listed (this run's, a concurrent run's, or one an
// interrupted run left). A mask without a folder is searched in the SFV
// file's folder; one with a folder part is taken as the shell would, from the
// start directory.
std::vector<Match> CollectMatches(const std::vector<std::string>& masks,
                                  const std::string& sfv_directory,
                                  const std::vector<EntryKey>& left_out) {
  std::vector<Match> matches;
  std::set<EntryKey> seen;
  for (const std::string& mask : masks) {
    const PathParts parts = SplitPath(mask);
    const std::string directory = parts.directory.empty() ? sfv_directory : parts.directory;
    const std::optional<EntryKey> directory_key = KeyOf(directory, "");
    if (!directory_key) continue;
    for (FoundEntry& entry :
         SearchDirectory(directory, parts.name, SearchKinds::kRegularFiles, left_out)) {
      if (IsTemporaryName(entry.name)) continue;
      EntryKey key = *directory_key;
      key.name = entry.name;
      if (!seen.insert(std::move(key)).second) continue;
      matches.push_back({directory + entry.name, std::move(entry)});
    }
  }
  return matches;
}

// Walks the files the masks match in the SFV file's folder and every folder
// below it, each named (SfvToCheck::shown) by its path from there: a folder's
// files in byte order (a file matched by several masks once), then each
// subfolder in byte order, depth first. Each folder is opened within its
// parent, so the walk goes as deep as the tree does; only the listings of the
// folders on the way down are held. A folder that cannot be read goes to
// `unreadable`, and the walk goes on. The masks have no folder part.
void WalkMatches(const std::string& sfv_directory, const std::vector<std::string>& masks,
                 const std::vector<EntryKey>& left_out,
                 const std::function<void(const SfvToCheck&)>& found,
                 const std::function<void(const FileError&)>& unreadable) {
  const auto wanted = [&masks](std::string_view name) {
    if (IsTemporaryName(name)) return false;
    return std::any_of(masks.begin(), masks.end(),
                       [name](const std::string& mask) { return MaskMatches(mask, name); });
  };
  const auto take = [&](const SfvToCheck& file) {
    // The folder is looked at only for a file of a left-out name.
    struct stat folder {};
    for (const EntryKey& key : left_out) {
      if (key.name == file.name && (folder.st_ino != 0 || ::fstat(file.folder, &folder) == 0) &&
          key.device == folder.st_dev && key.directory_inode == folder.st_ino) {
        return;  // the SFV being written, or the file a link there leads to
      }
    }
    found(file);
  };
  WalkTree(sfv_directory.empty() ? "." : sfv_directory, wanted, take, unreadable,
           WalkOrder::kFilesFirst);
}

// A copy of a walked folder's descriptor, held while its files are read.
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder() { Close(); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& directory() const { return directory_; }
  void Hold(int folder, const std::string& directory) {
    Close();
    fd_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) throw FileError(errno, directory.empty() ? "." : directory);
    directory_ = directory;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string directory_;
};

// Writes each file's entry line as its CRC comes in, in the order of the
// search, and says so on the console.
class EntryWriter : public CheckReporter {
 public:
  EntryWriter(console::Console& out, AtomicFileWriter& writer) : out_(out), writer_(writer) {}

  void Begin(const CheckTask& task) override {
    out_.Begin(std::string(console::kProcessingFile) + console::Printable(task.entry.name) +
               std::string(console::kProcessingFileEnd));
  }
  void End(const CheckTask& task, const CheckOutcome& outcome) override {
    if (outcome.error) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const FileError& error) {
        // Named from the start directory, also when read within its folder.
        if (task.directory.empty()) throw;
        throw FileError(error.error_number(), task.directory + *task.crc_of);
      }
    }
    // Only a CRC that may stand for a missing file needs a second look: the
    // file of every other one was read.
    const auto exists = [&task] {
      struct stat st {};
      return ::fstatat(task.crc_of_folder, task.crc_of->c_str(), &st, 0) == 0 &&
             S_ISREG(st.st_mode);
    };
    if (outcome.crc == kMissingFileCrc && !exists()) {
      out_.End(console::kFileGone);  // removed since the search: no CRC to write
      return;
    }
    writer_.WriteLine(EntryLine(task.entry.name, outcome.crc));
    out_.End(console::kFileOk);
  }

 private:
  console::Console& out_;
  AtomicFileWriter& writer_;
};

int Make(console::Console& out, const std::vector<std::string>& args, bool tree) {
  // A folder part that cannot be entered is an error (the writer says which),
  // never the current folder.
  const PathParts sfv = SplitPath(args[0]);
  out.Line(std::string(console::kCreating) + console::Printable(sfv.name));

  AtomicFileWriter writer(sfv.directory + sfv.name);
  const console::RemoveOnSignal remove_on_signal(writer.temp_path());
  // Neither the SFV name nor the file a link there leads to is listed.
  std::vector<EntryKey> left_out;
  for (const PathParts& name : {sfv, SplitPath(writer.target())}) {
    if (auto key = KeyOf(name.directory, name.name)) left_out.push_back(std::move(*key));
  }
  const std::vector<std::string> masks(args.begin() + 1, args.end());
  writer.WriteLine(HeaderLine(kGeneratorMake, CurrentLocalDateTime()));
  writer.WriteLine(SeparatorLine());
  EntryWriter entries(out, writer);
  bool left_out_any = false;  // a name no SFV line can hold: the SFV is not complete
  bool folder_left_out = false;
  const int readers = DefaultReaderCount(sfv.directory.empty() ? "." : sfv.directory);
  // A file is read for its entry line, or left out with one line in its place
  // when no SFV line could hold its name.
  const auto add = [&](OrderedChecker& checker, CheckTask task) {
    if (!NameFitsSfvLine(task.entry.name)) {
      checker.Drain();  // the lines before it come first
      entries.Begin(task);
      out.End(console::kNameLeftOut);
      left_out_any = true;
      return;
    }
    checker.Add(std::move(task));
  };
  if (tree) {
    // Two walks in the same order (the size/date lines stand before every
    // entry line), writing as they go: memory does not grow with the tree.
    WalkMatches(
        sfv.directory, masks, left_out,
        [&](const SfvToCheck& file) {
          struct stat st {};
          if (!NameFitsSfvLine(file.shown) ||
              ::fstatat(file.folder, file.name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
            return;
          }
          writer.WriteLine(SizeDateLine(static_cast<std::uint64_t>(st.st_size),
                                        PackedFileTime(st.st_mtime), file.shown));
        },
        [&](const FileError&) { folder_left_out = true; });
    writer.WriteLine(SeparatorLine());
    HeldFolder held;  // outlives the checker's threads
    OrderedChecker checker(readers, entries, nullptr, DefaultRangeReaderCount());
    WalkMatches(
        sfv.directory, masks, left_out,
        [&](const SfvToCheck& file) {
          if (held.fd() < 0 || held.directory() != file.directory) {
            checker.Drain();  // the files of the folder before are read and written
            held.Hold(file.folder, file.directory);
          }
          CheckTask task;
          task.directory = file.directory;
          task.entry.name = file.shown;
          task.crc_of = file.name;
          task.crc_of_folder = held.fd();
          add(checker, std::move(task));
        },
        [&](const FileError& error) {
          // Left out with one line, in its place among the files.
          checker.Drain();
          out.Report(error);
          folder_left_out = true;
        });
    checker.Drain();
  } else {
    const std::vector<Match> matches = CollectMatches(masks, sfv.directory, left_out);
    for (const Match& match : matches) {
      if (!NameFitsSfvLine(match.entry.name)) continue;
      writer.WriteLine(
          SizeDateLine(match.entry.size, PackedFileTime(match.entry.last_write), match.entry.name));
    }
    writer.WriteLine(SeparatorLine());
    OrderedChecker checker(readers, entries, nullptr, DefaultRangeReaderCount());
    for (const Match& match : matches) {
      CheckTask task;
      task.entry.name = match.entry.name;
      task.crc_of = match.path;
      // The search looked at the file: its stat is the one the read goes by.
      task.facts = FileFacts{true, match.entry.size, match.entry.last_write};
      add(checker, std::move(task));
    }
    checker.Drain();
  }
  // Console output that could not be written leaves no SFV behind.
  out.Flush();
  writer.Commit();
  out.Line(console::kFinished);
  return left_out_any || folder_left_out ? 1 : 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  using namespace zelvo;
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Options may stand anywhere before "--", which makes every later argument
  // a name: -r or --recursive (the whole tree below the SFV file's folder;
  // saying it twice is harmless), --help and --version. Any other argument
  // there that begins with '-' is refused, so a mistyped option never becomes
  // the SFV's name or a mask.
  bool tree = false;
  console::StartSettings settings;
  std::vector<std::string> args;
  std::optional<std::string> help;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& arg = given[i];
    if (arg == "--") {
      settings.names_only = true;
      args.insert(args.end(), given.begin() + static_cast<std::ptrdiff_t>(i) + 1, given.end());
      break;
    }
    if (arg == "-r" || arg == "--recursive") {
      tree = true;
    } else if (arg == "--help" || arg == "--version") {
      if (!help) help = arg;
    } else if (arg.size() < 2 || !arg.starts_with('-')) {
      args.push_back(arg);
    } else if (settings.refusal.empty()) {
      settings.refusal = "Unknown option: " + console::Printable(arg);
    }
  }
  if (help && settings.refusal.empty()) {
    args = {*help};
    settings.names_only = false;
  }
  for (std::size_t i = 1; tree && i < args.size() && settings.refusal.empty(); ++i) {
    if (args[i].find('/') != std::string::npos) {
      settings.refusal = "With -r a mask has no folder part: " + console::Printable(args[i]);
    }
  }
  return console::RunTool(console::kMakeTexts, argc > 0 ? argv[0] : "", args, settings,
                          [tree](console::Console& out, const std::vector<std::string>& rest) {
                            return Make(out, rest, tree);
                          });
}
