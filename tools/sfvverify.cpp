// sfvverify: checks every file listed in the given SFV files.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "console.h"
#include "sfv_tree.h"
#include "verify_options.h"
#include "verify_run.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/reader_count.h"

namespace zelvo {
namespace {

// The folder whose disk decides the default number of readers: the first
// folder searched, or the folder of the first SFV file.
std::string DecidingFolder(const VerifyOptions& options) {
  if (options.arguments.empty()) return ".";
  if (options.tree) return options.arguments.front();
  const std::string directory = SplitPath(options.arguments.front()).directory;
  // SplitPath keeps the trailing slash, so "sub/a.sfv" gives "sub/", while a bare "a.sfv" gives an
  // empty directory and means the start directory.
  return directory.empty() ? "." : directory;
}

int Verify(console::Console& out, const VerifyOptions& requested) {
  VerifyOptions options = requested;
  if (options.status_only) {
    // Only the exit status tells: whatever the run would print goes nowhere.
    options.quiet = true;
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
      ::dup2(nowhere, STDOUT_FILENO);
      ::close(nowhere);
    }
  }
  // Settled before VerifyRun is built, since its constructor hands both counts to the checker.
  // With an explicit -j 4 range_readers stays 0, which stands for as many as jobs.
  if (options.jobs == kAutomaticJobs) {
    options.jobs = DefaultReaderCount(DecidingFolder(options));
    options.range_readers = DefaultRangeReaderCount();
  }
  VerifyRun run(out, options);
  // Tested before the plain tree case: with -e and -r together the walk picks files by the CRC in
  // their names and opens no SFV.
  if (options.embedded) {
    for (const std::string& argument : options.arguments) {
      if (options.tree) {
        WalkTree(
            argument, [](std::string_view name) { return EmbeddedCrcText(name).has_value(); },
            [&](const SfvToCheck& file) { run.CheckEmbedded(file); },
            [&](const FileError& error) { run.ReportUnreadable(error); });
        run.LeaveFolder();  // the next folder is named from the start directory
      } else {
        const PathParts parts = SplitPath(argument);
        run.CheckEmbedded({parts.directory, parts.name, argument});
      }
    }
    // Drains the checker even when no folder was entered, so every queued result is counted before
    // Finish chooses the verdict.
    run.LeaveFolder();
    return run.Finish();
  }
  if (options.tree) {
    for (const std::string& root : options.arguments) {
      WalkSfvTree(
          root, [&](const SfvToCheck& sfv) { run.Check(sfv); },
          [&](const FileError& error) { run.ReportUnreadable(error); });
    }
    return run.Finish();
  }

  // Every argument is a path or mask from the start directory, taken in turn.
  const bool several = options.arguments.size() > 1;
  for (const std::string& arg : options.arguments) {
    const PathParts parts = SplitPath(arg);
    const std::vector<FoundEntry> found =
        SearchDirectory(parts.directory, parts.name, SearchKinds::kReadable);
    if (found.empty()) {
      if (!several) {
        out.Line(console::kNothingToDo);
        // A lone argument without a match ends here, with no closing line from Finish.
        return 1;
      }
      // Counted as unmatched, so Finish returns 1 even if every file of the other arguments is
      // good.
      run.ReportNothingMatched(arg);
      continue;
    }
    // Outside a tree run Check lets a FileError through, so an unreadable SFV or listed file ends
    // the loop before later arguments are reached.
    for (const FoundEntry& entry : found) run.Check({parts.directory, entry.name, entry.name});
  }
  return run.Finish();
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  using namespace zelvo;
  console::ToolTexts texts = console::kVerifyTexts;
  texts.options = kVerifyOptionsHelp;
  texts.help_arguments = kVerifyHelpUsage;
  // With argc 0 both ends of the range are argv, which gives an empty list instead of a start
  // beyond the end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::variant<VerifyOptions, std::string> parsed = ParseVerifyOptions(args);
  const std::string_view program = argc > 0 ? argv[0] : "";
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    console::StartSettings settings;
    settings.refusal = console::Printable(*refusal);
    return console::RunTool(texts, program, args, settings, nullptr);
  }
  // Refers into parsed, which therefore has to outlive the RunTool call and the callback using it.
  const VerifyOptions& options = std::get<VerifyOptions>(parsed);
  console::StartSettings settings;
  settings.show_title = !options.quiet && !options.status_only;
  // The "--" itself was dropped in parsing; this flag keeps the fact that a later "--help" is a
  // file name.
  settings.names_only = options.names_only;
  return console::RunTool(
      texts, program, options.arguments, settings,
      [&](console::Console& out, const std::vector<std::string>&) { return Verify(out, options); });
}
