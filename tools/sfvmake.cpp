// sfvmake: writes an SFV file, or with -a a digest list as the reference tool
// writes it, for every regular file that matches the masks.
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
#include "make_options.h"
#include "signal_cleanup.h"
#include "tree_rule_options.h"
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/file_search.h"
#include "zelvo/ordered_checker.h"
#include "zelvo/reader_count.h"
#include "zelvo/sfv_file_writer.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/sfv_tree.h"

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
                 const TreeRules& rules, const std::vector<EntryKey>& left_out,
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
           WalkOrder::kFilesFirst, false, rules);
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

// What the list holds: SFV lines, or digest lines of one algorithm.
struct ListForm {
  std::optional<DigestAlgorithm> algorithm;  // none: the SFV
  bool tagged = false;

  // Whether a line of the list can hold `name`.
  bool Holds(std::string_view name) const {
    return algorithm ? DigestLineCanHold(*algorithm, name) : NameFitsSfvLine(name);
  }
  // Why a name that no line can hold is left out, for the console.
  std::string_view LeftOutText() const {
    return algorithm ? console::kNameLeftOutOfDigests : console::kNameLeftOut;
  }
};

// Writes each file's entry line as its CRC or digest comes in, in the order
// of the search, and says so on the console.
class EntryWriter : public CheckReporter {
 public:
  // `sfv`: the SFV's lines; none for a digest list, written to `writer`.
  EntryWriter(console::Console& out, AtomicFileWriter& writer, SfvFileWriter* sfv,
              const ListForm& form)
      : out_(out), writer_(writer), sfv_(sfv), form_(form) {}

  void Begin(const CheckTask& task) override {
    out_.Begin(std::string(console::kProcessingFile) + console::Printable(task.entry.name) +
               std::string(console::kProcessingFileEnd));
  }
  // What was printed before a file that takes a while is written out first.
  void BeforeLongRead() override { console::FlushOutput(); }
  void End(const CheckTask& task, const CheckOutcome& outcome) override {
    if (outcome.error) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const FileError& error) {
        // Named from the start directory, also when read within its folder.
        if (task.directory.empty()) throw;
        throw error.WithPath(task.directory + *task.crc_of);
      }
    }
    if (form_.algorithm) {
      // Unfinished digests: the file was gone when it was to be read.
      if (!outcome.digests || !outcome.digests->finished()) {
        out_.End(console::kFileGone);
        return;
      }
      // The name was taken for a line of this form (ListForm::Holds).
      const std::optional<std::string> line =
          DigestLineFor(*form_.algorithm, form_.tagged, task.entry.name,
                        *outcome.digests->Result(*form_.algorithm));
      writer_.Write(*line);
      out_.End(console::kFileOk);
      return;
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
    sfv_->Entry(task.entry.name, outcome.crc);
    out_.End(console::kFileOk);
  }

 private:
  console::Console& out_;
  AtomicFileWriter& writer_;
  SfvFileWriter* sfv_;
  const ListForm& form_;
};

// The lines of one list after its name: an SFV's comment lines, then every
// matching file's entry, read by as many readers as the list's disk wants.
class ListMaker {
 public:
  ListMaker(console::Console& out, const PathParts& sfv, AtomicFileWriter& writer,
            std::vector<std::string> masks, const ListForm& form)
      : out_(out),
        sfv_(sfv),
        masks_(std::move(masks)),
        form_(form),
        readers_(DefaultReaderCount(sfv.directory.empty() ? "." : sfv.directory)) {
    // Neither the SFV name nor the file a link there leads to is listed.
    for (const PathParts& name : {sfv, SplitPath(writer.target())}) {
      if (auto key = KeyOf(name.directory, name.name)) left_out_.push_back(std::move(*key));
    }
    // A digest list is its lines alone, as the reference tools write it.
    if (!form.algorithm) lines_.emplace(writer, kGeneratorMake);
    entries_.emplace(out, writer, lines_ ? &*lines_ : nullptr, form);
  }

  // Whether every matching file got its line.
  bool complete() const { return !left_out_any_ && !folder_left_out_; }

  // The files of the tree below the list's folder (-r), as `rules` walk it.
  void MakeTree(const TreeRules& rules) {
    // Two walks in the same order (the size/date lines stand before every
    // entry line), writing as they go: memory does not grow with the tree.
    // A digest list has no size/date lines: one walk.
    if (lines_) {
      WalkMatches(
          sfv_.directory, masks_, rules, left_out_,
          [&](const SfvToCheck& file) {
            struct stat st {};
            if (!NameFitsSfvLine(file.shown) ||
                ::fstatat(file.folder, file.name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
              return;
            }
            lines_->SizeDate(static_cast<std::uint64_t>(st.st_size), st.st_mtime, file.shown);
          },
          [&](const FileError&) { folder_left_out_ = true; });
      lines_->EndComments();
    }
    HeldFolder held;  // outlives the checker's threads
    OrderedChecker checker(readers_, *entries_, nullptr, DefaultRangeReaderCount());
    WalkMatches(
        sfv_.directory, masks_, rules, left_out_,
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
          Add(checker, std::move(task));
        },
        [&](const FileError& error) {
          // Left out with one line, in its place among the files.
          checker.Drain();
          out_.Report(error);
          folder_left_out_ = true;
        });
    checker.Drain();
  }

  // The files the masks match, each mask in its folder.
  void MakeFlat() {
    const std::vector<Match> matches = CollectMatches(masks_, sfv_.directory, left_out_);
    if (lines_) {
      for (const Match& match : matches) {
        if (!NameFitsSfvLine(match.entry.name)) continue;
        lines_->SizeDate(match.entry.size, match.entry.last_write, match.entry.name);
      }
      lines_->EndComments();
    }
    OrderedChecker checker(readers_, *entries_, nullptr, DefaultRangeReaderCount());
    for (const Match& match : matches) {
      CheckTask task;
      task.entry.name = match.entry.name;
      task.crc_of = match.path;
      // The search looked at the file: its stat is the one the read goes by.
      task.facts = FileFacts{true, match.entry.size, match.entry.last_write};
      Add(checker, std::move(task));
    }
    checker.Drain();
  }

 private:
  // A file is read for its entry line, or left out with one line in its place
  // when no line of the list could hold its name. A digest list's file is
  // read once, in order, for its digest alone.
  void Add(OrderedChecker& checker, CheckTask task) {
    if (!form_.Holds(task.entry.name)) {
      checker.Drain();  // the lines before it come first
      entries_->Begin(task);
      out_.End(form_.LeftOutText());
      left_out_any_ = true;
      return;
    }
    if (form_.algorithm) {
      task.digests = {*form_.algorithm};
      task.digests_with_crc = false;  // a digest list has no use for the CRC
    }
    checker.Add(std::move(task));
  }

  console::Console& out_;
  const PathParts& sfv_;
  const std::vector<std::string> masks_;
  const ListForm& form_;
  const int readers_;
  std::vector<EntryKey> left_out_;
  std::optional<SfvFileWriter> lines_;  // an SFV's lines; none for a digest list
  std::optional<EntryWriter> entries_;
  bool left_out_any_ = false;  // a name no line can hold: the list is not complete
  bool folder_left_out_ = false;
};

int Make(console::Console& out, const std::vector<std::string>& args, bool tree,
         const TreeRules& rules, const ListForm& form) {
  // A folder part that cannot be entered is an error (the writer says which),
  // never the current folder.
  const PathParts sfv = SplitPath(args[0]);
  out.Line(std::string(console::kCreating) + console::Printable(sfv.name));

  AtomicFileWriter writer(sfv.directory + sfv.name);
  const console::RemoveOnSignal remove_on_signal(writer.temp_path());
  ListMaker maker(out, sfv, writer, std::vector<std::string>(args.begin() + 1, args.end()), form);
  if (tree) {
    maker.MakeTree(rules);
  } else {
    maker.MakeFlat();
  }
  // Console output that could not be written leaves no list behind.
  out.Flush();
  writer.Commit();
  out.Line(console::kFinished);
  return maker.complete() ? 0 : 1;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  using namespace zelvo;
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A mistyped option is refused (usage, status 1), so it never becomes the
  // list's name or a mask.
  console::StartSettings settings;
  MakeOptions options;
  std::variant<MakeOptions, std::string> parsed = ParseMakeOptions(given);
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    settings.refusal = console::Printable(*refusal);
  } else {
    options = std::move(std::get<MakeOptions>(parsed));
    settings.names_only = options.names_only;
  }
  const ListForm form{options.algorithm, options.tagged};
  console::ToolTexts texts = console::kMakeTexts;
  texts.options = MakeOptionsHelp();
  texts.help_arguments = kMakeHelpUsage;
  return console::RunTool(
      texts, argc > 0 ? argv[0] : "", options.arguments, settings,
      [&options, &form](console::Console& out, const std::vector<std::string>& rest) {
        return Make(out, rest, options.tree, TreeRulesOf(options), form);
      });
}
