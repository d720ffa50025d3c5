// sfvmake: writes an SFV file for every regular file that matches the masks.
#include <algorithm>
#include <map>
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

// The files the masks match in the SFV file's folder and every folder below
// it, each named by its path from there: a folder's files in byte order (a
// file matched by several masks listed once), then each subfolder in byte
// order, depth first. The masks have no folder part.
std::vector<Match> CollectTreeMatches(const std::vector<std::string>& masks,
                                      const std::string& sfv_directory,
                                      const std::vector<EntryKey>& left_out) {
  std::vector<Match> matches;
  std::vector<std::string> pending{""};  // folders below the SFV's, the next one last
  while (!pending.empty()) {
    const std::string below = std::move(pending.back());
    pending.pop_back();
    const std::string directory = sfv_directory + below;
    std::map<std::string, FoundEntry> found;  // by name: byte order, each once
    for (const std::string& mask : masks) {
      for (FoundEntry& entry :
           SearchDirectory(directory, mask, SearchKinds::kRegularFiles, left_out)) {
        if (!IsTemporaryName(entry.name)) found.emplace(entry.name, std::move(entry));
      }
    }
    for (auto& [name, entry] : found) {
      entry.name = below + name;
      matches.push_back({directory + name, std::move(entry)});
    }
    const std::vector<std::string> folders = SubfolderNames(directory);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      pending.push_back(below + *folder + "/");
    }
  }
  return matches;
}

// Writes each file's entry line as its CRC comes in, in the order of the
// search, and says so on the console.
class EntryWriter : public CheckReporter {
 public:
  EntryWriter(console::Console& out, AtomicFileWriter& writer) : out_(out), writer_(writer) {}

  void Begin(const CheckTask& task) override {
    out_.Begin(std::string(console::kProcessingFile) + PrintableName(task.entry.name) +
               std::string(console::kProcessingFileEnd));
  }
  void End(const CheckTask& task, const CheckOutcome& outcome) override {
    if (outcome.error) std::rethrow_exception(outcome.error);
    if (outcome.crc == kMissingFileCrc && !IsExistingFile(*task.crc_of)) {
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
  out.Line(std::string(console::kCreating) + PrintableName(sfv.name));

  AtomicFileWriter writer(sfv.directory + sfv.name);
  const console::RemoveOnSignal remove_on_signal(writer.temp_path());
  // Neither the SFV name nor the file a link there leads to is listed.
  std::vector<EntryKey> left_out;
  for (const PathParts& name : {sfv, SplitPath(writer.target())}) {
    if (auto key = KeyOf(name.directory, name.name)) left_out.push_back(std::move(*key));
  }
  const std::vector<std::string> masks(args.begin() + 1, args.end());
  const std::vector<Match> matches = tree ? CollectTreeMatches(masks, sfv.directory, left_out)
                                          : CollectMatches(masks, sfv.directory, left_out);

  writer.WriteLine(HeaderLine(kGeneratorMake, CurrentLocalDateTime()));
  writer.WriteLine(SeparatorLine());
  for (const Match& match : matches) {
    if (!NameFitsSfvLine(match.entry.name)) continue;
    writer.WriteLine(
        SizeDateLine(match.entry.size, PackedFileTime(match.entry.last_write), match.entry.name));
  }
  writer.WriteLine(SeparatorLine());
  EntryWriter entries(out, writer);
  {
    OrderedChecker checker(DefaultReaderCount(sfv.directory.empty() ? "." : sfv.directory), entries,
                           nullptr, DefaultRangeReaderCount());
    for (const Match& match : matches) {
      CheckTask task;
      task.entry.name = match.entry.name;
      task.crc_of = match.path;
      // The search looked at the file: its stat is the one the read goes by.
      task.facts = FileFacts{true, match.entry.size, match.entry.last_write};
      if (!NameFitsSfvLine(match.entry.name)) {
        checker.Drain();  // the lines before it come first
        entries.Begin(task);
        out.End(console::kNameLeftOut);  // no SFV line could hold it
        continue;
      }
      checker.Add(std::move(task));
    }
    checker.Drain();
  }
  writer.Commit();
  out.Line(console::kFinished);
  return 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  using namespace zelvo;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // -r, only in front: the whole tree below the SFV file's folder.
  const bool tree = !args.empty() && args[0] == "-r";
  if (tree) args.erase(args.begin());
  console::StartSettings settings;
  for (std::size_t i = 1; tree && i < args.size() && settings.refusal.empty(); ++i) {
    if (args[i].find('/') != std::string::npos) {
      settings.refusal = "With -r a mask has no folder part: " + PrintableName(args[i]);
    }
  }
  return console::RunTool(console::kMakeTexts, argc > 0 ? argv[0] : "", args, settings,
                          [tree](console::Console& out, const std::vector<std::string>& rest) {
                            return Make(out, rest, tree);
                          });
}
