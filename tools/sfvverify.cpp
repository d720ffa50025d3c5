// sfvverify: checks every file listed in the given SFV and digest files.
#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "console.h"
#include "stdin_list.h"
#include "tree_rule_options.h"
#include "verify_options.h"
#include "verify_run.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/reader_count.h"
#include "zelvo/sfv_tree.h"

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

int Run(VerifyRun& run, const VerifyOptions& options);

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
  if (options.jobs == kAutomaticJobs) {
    options.jobs = DefaultReaderCount(DecidingFolder(options));
    options.range_readers = DefaultRangeReaderCount();
  }
  VerifyRun run(out, options);
  if (!options.json) return Run(run, options);
  // A file error that ends the run is a record too, and the summary follows it.
  try {
    return Run(run, options);
  } catch (const FileError& error) {
    return run.Stop(error);
  }
}

int Run(VerifyRun& run, const VerifyOptions& options) {
  const TreeRules rules = TreeRulesOf(options);
  if (options.embedded) {
    for (const std::string& argument : options.arguments) {
      if (options.tree) {
        WalkTree(
            argument, [](std::string_view name) { return EmbeddedCrcText(name).has_value(); },
            [&](const SfvToCheck& file) { run.CheckEmbedded(file); },
            [&](const FileError& error) { run.ReportUnreadable(error); }, WalkOrder::kByName, false,
            rules);
        run.LeaveFolder();  // the next folder is named from the start directory
      } else {
        const PathParts parts = SplitPath(argument);
        run.CheckEmbedded({parts.directory, parts.name, argument});
      }
    }
    run.LeaveFolder();
    return run.Finish();
  }
  if (options.tree) {
    for (const std::string& root : options.arguments) {
      WalkChecksumTree(
          root, [&](const SfvToCheck& list) { run.Check(list); },
          [&](const FileError& error) { run.ReportUnreadable(error); }, rules);
    }
    return run.Finish();
  }

  // Every argument is a path or mask from the start directory, taken in
  // turn. All are searched first: when a digest file is among the matches,
  // every list is read before the first is checked (VerifyRun::Plan). A
  // search that fails ends the run at its turn; the later ones are not made.
  struct Argument {
    std::vector<SfvToCheck> lists;
    std::exception_ptr failed;
  };
  std::vector<Argument> turns;
  std::vector<SfvToCheck> lists;
  std::vector<std::unique_ptr<StdinList>> stdin_lists;  // "-", read by the run
  for (const std::string& arg : options.arguments) {
    Argument& turn = turns.emplace_back();
    const PathParts parts = SplitPath(arg);
    try {
      if (arg == "-" || arg == "/dev/stdin") {
        // Standard input (a pipe is no file a search finds): its names are
        // looked up in the current folder, never in /dev.
        const StdinList& copy = *stdin_lists.emplace_back(std::make_unique<StdinList>());
        SfvToCheck list{"", copy.path(), arg};
        SetKindByContent(list);
        turn.lists.push_back(list);
        lists.push_back(std::move(list));
        continue;
      }
      std::vector<std::string> names;
      for (const FoundEntry& entry :
           SearchDirectory(parts.directory, parts.name, SearchKinds::kReadable, {}, &names)) {
        SfvToCheck list{parts.directory, entry.name, entry.name};
        SetKindByContent(list);
        // A digest list elsewhere may name files of the current folder.
        list.names_also_here = list.kind == ChecksumListKind::kDigest;
        turn.lists.push_back(list);
        lists.push_back(std::move(list));
      }
      run.KnowFolder(parts.directory, std::move(names));
    } catch (const FileError&) {
      turn.failed = std::current_exception();
      break;
    }
  }
  const bool several = options.arguments.size() > 1;
  if (!several && turns.front().lists.empty() && !turns.front().failed) return run.NothingToDo();
  run.Plan(lists);
  for (std::size_t i = 0; i < turns.size(); ++i) {
    if (turns[i].failed) std::rethrow_exception(turns[i].failed);
    if (turns[i].lists.empty()) run.ReportNothingMatched(options.arguments[i]);
    for (const SfvToCheck& list : turns[i].lists) run.Check(list);
  }
  return run.Finish();
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
  using namespace zelvo;
  console::ToolTexts texts = console::kVerifyTexts;
  texts.options = VerifyOptionsHelp();
  texts.help_arguments = kVerifyHelpUsage;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::variant<VerifyOptions, std::string> parsed = ParseVerifyOptions(args);
  const std::string_view program = argc > 0 ? argv[0] : "";
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    console::StartSettings settings;
    settings.refusal = console::Printable(*refusal);
    return console::RunTool(texts, program, args, settings, nullptr);
  }
  const VerifyOptions& options = std::get<VerifyOptions>(parsed);
  console::StartSettings settings;
  settings.show_title = !options.quiet && !options.status_only && !options.json;
  settings.names_only = options.names_only;
  return console::RunTool(
      texts, program, options.arguments, settings,
      [&](console::Console& out, const std::vector<std::string>&) { return Verify(out, options); });
}
