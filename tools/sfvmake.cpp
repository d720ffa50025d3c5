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
#include <string_view>
#include <variant>
#include <vector>

#include "console.h"
#include "list_update.h"
#include "make_names.h"
#include "make_options.h"
#include "names_from.h"
#include "signal_cleanup.h"
#include "tree_rule_options.h"
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_registry.h"
#include "zelvo/entry_check.h"
#include "zelvo/file_search.h"
#include "zelvo/ordered_checker.h"
#include "zelvo/reader_count.h"
#include "zelvo/sfv_file_writer.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/sfv_tree.h"
#include "zelvo/stream_writer.h"

namespace zelvo {
namespace {

// Walks the files the masks match in the SFV file's folder and every folder
// below it, each named (SfvToCheck::shown) by its path from there: a folder's
// files in byte order (a file matched by several masks once), then each
// subfolder in byte order, depth first. Each folder is opened within its
// parent, so the walk goes as deep as the tree does; only the listings of the
// folders on the way down are held. A folder that cannot be read goes to
// `unreadable`, and the walk goes on. The masks have no folder part.
void WalkMatches(const std::string& sfv_directory, const std::vector<std::string>& masks,
                 const TreeRules& rules, const std::set<EntryKey>& left_out,
                 const std::function<void(const SfvToCheck&)>& found,
                 const std::function<void(const FileError&)>& unreadable) {
  const auto wanted = [&masks](std::string_view name) {
    if (IsTemporaryName(name)) return false;
    return std::any_of(masks.begin(), masks.end(),
                       [name](const std::string& mask) { return MaskMatches(mask, name); });
  };
  // The folder is looked at only for a file of a left-out name.
  std::set<std::string_view> left_out_names;
  for (const EntryKey& key : left_out) left_out_names.insert(key.name);
  const auto take = [&](const SfvToCheck& file) {
    struct stat folder {};
    if (left_out_names.count(file.name) != 0 && ::fstat(file.folder, &folder) == 0 &&
        left_out.count(EntryKey{folder.st_dev, folder.st_ino, file.name}) != 0) {
      return;  // the list being written, the file a link there leads to, or a listed one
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
  EntryWriter(console::Console& out, TextSink& writer, SfvFileWriter* sfv, const ListForm& form)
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
        throw error.WithPath(task.directory + task.file->path);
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
      writer_.WriteLine(std::string_view(*line).substr(0, line->size() - 1));
      ++written_;
      out_.End(console::kFileOk);
      return;
    }
    // Only a CRC that may stand for a missing file needs a second look: the
    // file of every other one was read.
    const auto exists = [&task] {
      struct stat st {};
      return ::fstatat(task.file->folder, task.file->path.c_str(), &st, 0) == 0 &&
             S_ISREG(st.st_mode);
    };
    if (outcome.crc == kMissingFileCrc && !exists()) {
      out_.End(console::kFileGone);  // removed since the search: no CRC to write
      return;
    }
    sfv_->Entry(task.entry.name, outcome.crc);
    ++written_;
    out_.End(console::kFileOk);
  }

  // The entry lines written so far.
  int written() const { return written_; }

 private:
  console::Console& out_;
  TextSink& writer_;
  SfvFileWriter* sfv_;
  const ListForm& form_;
  int written_ = 0;
};

// What a list holds besides its entry lines.
struct ListShape {
  bool header = true;      // an SFV's header line and its ";"
  bool size_dates = true;  // an SFV's size/date lines
  // What comes after the size/date lines, before the entry lines: none, an
  // SFV's ";"; for an updated list, the rest of its lines.
  std::function<void()> before_entries = nullptr;
};

// The lines of one list after its name: an SFV's comment lines, then every
// matching file's entry, read by as many readers as the list's disk wants.
class ListMaker {
 public:
  // `directory`: the list's folder, which its names are read from (a prefix
  // as SplitPath gives it); `left_out`: the list itself and the file a link
  // there leads to, which are never listed.
  ListMaker(console::Console& out, std::string directory, TextSink& writer,
            std::set<EntryKey> left_out, const ListForm& form, ListShape shape = {})
      : out_(out),
        directory_(std::move(directory)),
        form_(form),
        shape_(std::move(shape)),
        readers_(DefaultReaderCount(directory_.empty() ? "." : directory_)),
        left_out_(std::move(left_out)) {
    // A digest list is its lines alone, as the reference tools write it.
    if (!form.algorithm) {
      if (shape_.header) {
        lines_.emplace(writer, kGeneratorMake);
      } else {
        lines_.emplace(writer);
      }
    }
    entries_.emplace(out, writer, lines_ ? &*lines_ : nullptr, form);
  }

  // The entry lines written.
  int added() const { return entries_->written(); }

  // Whether every matching file got its line.
  bool complete() const { return !left_out_any_ && !folder_left_out_; }

  // The files of the tree below the list's folder (-r), as `rules` walk it.
  void MakeTree(const std::vector<std::string>& masks, const TreeRules& rules) {
    // Two walks in the same order (the size/date lines stand before every
    // entry line), writing as they go: memory does not grow with the tree.
    // A digest list has no size/date lines: one walk.
    if (lines_ && shape_.size_dates) {
      WalkMatches(
          directory_, masks, rules, left_out_,
          [&](const SfvToCheck& file) {
            struct stat st {};
            if (!NameFitsSfvLine(file.shown) ||
                ::fstatat(file.folder, file.name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
              return;
            }
            lines_->SizeDate(static_cast<std::uint64_t>(st.st_size), st.st_mtime, file.shown);
          },
          [&](const FileError&) { folder_left_out_ = true; });
    }
    BeforeEntries();
    HeldFolder held;  // outlives the checker's threads
    OrderedChecker checker(readers_, *entries_, nullptr, DefaultRangeReaderCount());
    WalkMatches(
        directory_, masks, rules, left_out_,
        [&](const SfvToCheck& file) {
          if (held.fd() < 0 || held.directory() != file.directory) {
            checker.Drain();  // the files of the folder before are read and written
            held.Hold(file.folder, file.directory);
          }
          CheckTask task;
          task.directory = file.directory;
          task.entry.name = file.shown;
          task.file = GivenFile{file.name, std::nullopt, held.fd()};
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

  // The files of the arguments and names (ListedFiles), in their order.
  void MakeFlat(const std::vector<ListedFile>& files) {
    if (lines_ && shape_.size_dates) {
      for (const ListedFile& file : files) {
        if (file.missing || !NameFitsSfvLine(file.listed)) continue;
        lines_->SizeDate(file.entry.size, file.entry.last_write, file.listed);
      }
    }
    BeforeEntries();
    OrderedChecker checker(readers_, *entries_, nullptr, DefaultRangeReaderCount());
    for (const ListedFile& file : files) {
      CheckTask task;
      task.entry.name = file.listed;
      task.file = GivenFile{file.path};
      if (file.missing) {
        // A given name that stands for no file: one line in its place.
        checker.Drain();
        entries_->Begin(task);
        out_.End(console::kFileGone);
        left_out_any_ = true;
        continue;
      }
      // The search looked at the file: its stat is the one the read goes by.
      task.file->facts = FileFacts{true, file.entry.size, file.entry.last_write};
      Add(checker, std::move(task));
    }
    checker.Drain();
  }

 private:
  void BeforeEntries() {
    if (shape_.before_entries) {
      shape_.before_entries();
    } else if (lines_) {
      lines_->EndComments();
    }
  }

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
      // A digest list has no use for the CRC.
      task.digests = {{*form_.algorithm}, false};
    }
    checker.Add(std::move(task));
  }

  console::Console& out_;
  const std::string directory_;
  const ListForm& form_;
  const ListShape shape_;
  const int readers_;
  const std::set<EntryKey> left_out_;
  std::optional<SfvFileWriter> lines_;  // an SFV's lines; none for a digest list
  std::optional<EntryWriter> entries_;
  bool left_out_any_ = false;  // a name no line can hold: the list is not complete
  bool folder_left_out_ = false;
};

// Where a list goes. A list on standard output, a FIFO or a device is
// written as it is made; its console lines go to standard error.
enum class ListPlace {
  kFile,            // put in place when complete
  kStandardOutput,  // "-", or a path that leads to standard output itself
  kStream,          // an existing FIFO or character device
};

ListPlace PlaceOf(const std::string& path) {
  if (path == "-") return ListPlace::kStandardOutput;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ListPlace::kFile;
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) {
    return ListPlace::kStandardOutput;
  }
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return ListPlace::kStream;
  return ListPlace::kFile;
}

struct MakeRun {
  const MakeOptions& options;
  const ListForm& form;
  ListPlace place = ListPlace::kFile;
  int standard_output = -1;  // a copy of the list's standard output
};

// The files a flat list names: the arguments after the list's, then the
// names of --files-from.
std::vector<ListedFile> FilesToList(const MakeRun& run, const std::vector<std::string>& args,
                                    const std::string& directory,
                                    const std::set<EntryKey>& left_out) {
  // Names are read before anything is written: a source that cannot be read
  // leaves no list.
  std::vector<std::string> names;
  if (run.options.files_from) {
    names = ReadNames(*run.options.files_from, run.options.null_ends_names ? '\0' : '\n');
  }
  ListedFiles files(directory, left_out);
  for (std::size_t i = 1; i < args.size(); ++i) files.AddArgument(args[i]);
  for (const std::string& name : names) files.AddName(name);
  return files.files();
}

// The list's name and the file a link there leads to: neither is listed.
std::set<EntryKey> ListAndTarget(const PathParts& list, const AtomicFileWriter& writer) {
  std::set<EntryKey> keys;
  for (const PathParts& name : {list, SplitPath(writer.target())}) {
    if (auto key = KeyOf(name.directory, name.name)) keys.insert(std::move(*key));
  }
  return keys;
}

// Adds to an existing list the files it does not name yet; its own lines
// stay byte for byte, and no file it names is read.
int Update(console::Console& out, const std::vector<std::string>& args, const MakeRun& run) {
  const std::string& path = args[0];
  const std::string shown = console::Printable(path);
  if (run.place != ListPlace::kFile) {
    out.Line(std::string(console::kCannotUpdate) + shown + ": not a list file.");
    return 1;
  }
  const std::string text = ReadListFile(path);
  const PathParts list_name = SplitPath(path);
  std::variant<ListToUpdate, std::string> read =
      ReadListToUpdate(list_name.name, text, run.options.algorithm);
  if (const std::string* refusal = std::get_if<std::string>(&read)) {
    out.Line(std::string(console::kCannotUpdate) + shown + ": " + *refusal + ".");
    return 1;
  }
  const ListToUpdate& list = std::get<ListToUpdate>(read);
  if (run.options.algorithm_given && run.options.algorithm != list.algorithm) {
    out.Line(
        std::string(console::kCannotUpdate) + shown + ": its algorithm is " +
        std::string(list.algorithm ? DigestInfoOf(*list.algorithm).name() : "crc32") + ", not " +
        std::string(run.options.algorithm ? DigestInfoOf(*run.options.algorithm).name() : "crc32") +
        ".");
    return 1;
  }

  AtomicFileWriter writer(path);
  const console::RemoveOnSignal remove_on_signal(writer.temp_path());
  writer.set_line_end(list.line_end);
  // The files the list names, found as the checker finds them.
  std::set<EntryKey> left_out = ListAndTarget(list_name, writer);
  SharedNameResolver names;
  for (const std::string& name : list.names) {
    const std::optional<ListedNameResolver::Found> found =
        FindListedFile(names, list_name.directory, name);
    if (!found) {
      out.Line(std::string(console::kListedButGone) + console::Printable(name));
      continue;
    }
    const PathParts parts = SplitPath(found->path);
    if (auto key = KeyOf(parts.directory, parts.name)) left_out.insert(std::move(*key));
  }
  names.Forget();

  // New size/date lines go after the last old one; new entries at the end.
  const std::size_t split = list.size_dates_end.value_or(text.size());
  writer.Write(std::string_view(text).substr(0, split));
  ListShape shape;
  shape.header = false;
  shape.size_dates = list.size_dates_end.has_value();
  shape.before_entries = [&] {
    writer.Write(std::string_view(text).substr(split));
    if (!list.ends_with_line_end) writer.Write(list.line_end);
  };
  const ListForm form{list.algorithm, list.tagged};
  std::vector<std::string> masks(args.begin() + 1, args.end());
  if (masks.empty()) masks.emplace_back("*");
  ListMaker maker(out, list_name.directory, writer, left_out, form, std::move(shape));
  if (run.options.tree) {
    maker.MakeTree(masks, TreeRulesOf(run.options));
  } else {
    ListedFiles files(list_name.directory, std::move(left_out));
    for (const std::string& mask : masks) files.AddArgument(mask);
    maker.MakeFlat(files.files());
  }
  out.Flush();
  if (maker.added() > 0) {
    writer.Commit();
  } else {
    writer.Abandon();  // nothing new: the list stays as it is, to the byte and the inode
  }
  out.Line(std::string(console::kAdded) + std::to_string(maker.added()) +
           std::string(console::kFilesTo) + shown + ".");
  return maker.complete() ? 0 : 1;
}

int Make(console::Console& out, const std::vector<std::string>& args, const MakeRun& run) {
  if (run.options.update) return Update(out, args, run);
  const std::vector<std::string> masks(args.begin() + 1, args.end());
  if (run.place != ListPlace::kFile) {
    // A stream has no folder of its own: names are read from the start folder.
    out.Line(std::string(console::kCreating) + console::Printable(args[0]));
    const std::vector<ListedFile> files =
        run.options.tree ? std::vector<ListedFile>{} : FilesToList(run, args, "", {});
    const bool standard_output = run.place == ListPlace::kStandardOutput;
    StreamWriter writer(standard_output ? run.standard_output : OpenStreamForWriting(args[0]),
                        !standard_output, standard_output ? "standard output" : args[0]);
    if (run.form.algorithm) writer.set_line_end("\n");
    ListMaker maker(out, "", writer, {}, run.form);
    if (run.options.tree) {
      maker.MakeTree(masks, TreeRulesOf(run.options));
    } else {
      maker.MakeFlat(files);
    }
    writer.Flush();
    out.Line(console::kFinished);
    return maker.complete() ? 0 : 1;
  }

  // A folder part that cannot be entered is an error (the writer says which),
  // never the current folder.
  const PathParts sfv = SplitPath(args[0]);
  out.Line(std::string(console::kCreating) + console::Printable(sfv.name));

  AtomicFileWriter writer(sfv.directory + sfv.name);
  const console::RemoveOnSignal remove_on_signal(writer.temp_path());
  if (run.form.algorithm) writer.set_line_end("\n");
  // Neither the SFV name nor the file a link there leads to is listed.
  std::set<EntryKey> left_out = ListAndTarget(sfv, writer);
  const std::vector<ListedFile> files = run.options.tree
                                            ? std::vector<ListedFile>{}
                                            : FilesToList(run, args, sfv.directory, left_out);
  ListMaker maker(out, sfv.directory, writer, std::move(left_out), run.form);
  if (run.options.tree) {
    maker.MakeTree(masks, TreeRulesOf(run.options));
  } else {
    maker.MakeFlat(files);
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
  MakeRun run{options, form};
  if (!options.arguments.empty() && settings.refusal.empty()) {
    run.place = PlaceOf(options.arguments[0]);
  }
  if (run.place != ListPlace::kFile) {
    // Standard output carries the list; the console lines go to standard error.
    if (run.place == ListPlace::kStandardOutput) {
      run.standard_output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  console::ToolTexts texts = console::kMakeTexts;
  texts.options = MakeOptionsHelp();
  texts.help_arguments = kMakeHelpUsage;
  if (options.files_from || options.update) texts.min_arguments = 1;
  return console::RunTool(texts, argc > 0 ? argv[0] : "", options.arguments, settings,
                          [&run](console::Console& out, const std::vector<std::string>& rest) {
                            return Make(out, rest, run);
                          });
}
