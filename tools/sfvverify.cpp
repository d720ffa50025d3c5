// sfvverify: checks every file listed in the given SFV files.
#include <string>
#include <vector>

#include "console.h"
#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/line_reader.h"
#include "zelvo/listed_file_check.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {
namespace {

struct SfvFile {
  std::string directory;  // where its listed names are resolved
  std::string name;
};

// A listed file is good only when it exists and its CRC stands in the line.
bool IsGood(ListedNameResolver& names, const std::string& directory, const LineOutcome& entry) {
  const auto crc_of = [](const std::string& path) { return FileCrc32(path); };
  return CheckListedFile(names, directory, entry, crc_of).state == ListedFileState::kGood;
}

class Verifier {
 public:
  explicit Verifier(console::Console& out) : out_(out) {}

  void Check(const SfvFile& sfv) {
    out_.Line(std::string(console::kProcessingSfv) + sfv.name +
              std::string(console::kProcessingSfvEnd));
    FileByteSource source(sfv.directory + sfv.name);
    LineReader reader(source, kVerifyRules.reading);
    std::string line;
    while (reader.Next(line)) {
      const LineOutcome outcome = ClassifyLine(std::move(line), kVerifyRules);
      if (outcome.kind != LineKind::kEntry) continue;
      checked_any_ = true;
      out_.Begin(std::string(console::kCheckingFile) + PrintableName(outcome.name) +
                 std::string(console::kCheckingFileEnd));
      const bool good = IsGood(names_, sfv.directory, outcome);
      out_.End(good ? console::kGood : console::kBad);
      if (!good) found_bad_ = true;
    }
  }

  bool checked_any() const { return checked_any_; }
  bool found_bad() const { return found_bad_; }

 private:
  console::Console& out_;
  ListedNameResolver names_;  // each folder listed at most once per run
  bool checked_any_ = false;
  bool found_bad_ = false;
};

int Verify(console::Console& out, const std::vector<std::string>& args) {
  // Every argument is a path or mask from the start directory; each must match
  // in its own folder (a folder that is not there matches nothing).
  std::vector<SfvFile> sfv_files;
  for (const std::string& arg : args) {
    const PathParts parts = SplitPath(arg);
    const std::string& directory = parts.directory;
    const std::vector<FoundEntry> found =
        SearchDirectory(directory, parts.name, SearchKinds::kReadable);
    if (found.empty()) {
      out.Line(console::kNothingToDo);
      return 1;
    }
    for (const FoundEntry& entry : found) sfv_files.push_back({directory, entry.name});
  }

  Verifier verifier(out);
  for (const SfvFile& sfv : sfv_files) verifier.Check(sfv);
  if (!verifier.checked_any()) {
    out.Line(console::kNothingToDo);
    return 1;
  }
  out.Line(verifier.found_bad() ? console::kThereWereBadFiles : console::kAllGood);
  return verifier.found_bad() ? 1 : 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  return zelvo::console::RunTool(zelvo::console::kVerifyTexts, argc, argv, zelvo::Verify);
}
