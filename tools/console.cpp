#include "console.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "zelvo/file_search.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/version.h"

namespace zelvo::console {
namespace {

constexpr std::string_view kTitlePrefix = "Zelvo " ZELVO_VERSION " command line utilities - ";

void Put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

Console::~Console() {
  std::fflush(stdout);
}

void Console::Line(std::string_view text) {
  Put(text);
  Put("\n");
  line_open_ = false;
}

void Console::LineNow(std::string_view text) {
  Line(text);
  std::fflush(stdout);
}

void Console::Begin(std::string_view text) {
  Put(text);
  std::fflush(stdout);
  line_open_ = true;
}

void Console::End(std::string_view text) {
  LineNow(text);
}

void Console::Report(const FileError& error) {
  if (line_open_) Put("\n");
  Line(PrintableName(error.what()));
  std::fflush(stdout);
}

namespace {

// Returns the exit status when the opening already ended the run.
std::optional<int> Start(Console& out, const ToolTexts& texts, std::string_view program_path,
                         const std::vector<std::string>& args, const StartSettings& settings) {
  const std::string title = std::string(kTitlePrefix) + std::string(texts.title);
  const std::string_view only =
      args.size() == 1 && !settings.names_only ? std::string_view(args[0]) : std::string_view();
  if (only == "--version") {
    out.Line(title);
    return 0;
  }
  const bool help = only == "--help";
  const bool refused = !settings.refusal.empty();
  const bool usage = help || refused || static_cast<int>(args.size()) < texts.min_arguments;
  if (usage || settings.show_title) {
    out.Line(title);
    out.Line("");
  }
  if (!usage) return std::nullopt;
  if (refused) out.Line(settings.refusal);
  const std::string program = SplitPath(program_path).name;
  if (help && !texts.help_arguments.empty()) {
    // "Usage: prog A" and further forms "       prog B" under it.
    std::string_view lines = texts.help_arguments;
    std::string lead = "Usage: ";
    while (!lines.empty()) {
      const std::size_t end = std::min(lines.find('\n'), lines.size());
      out.Line(lead + program + std::string(lines.substr(0, end)));
      lines.remove_prefix(std::min(end + 1, lines.size()));
      lead.assign(lead.size(), ' ');
    }
  } else {
    out.Line("Usage: " + program + std::string(texts.arguments));
  }
  out.Line(texts.explanation);
  if (help && !texts.options.empty()) out.Line(texts.options);
  return help ? 0 : 1;
}

}  // namespace

int RunTool(const ToolTexts& texts, std::string_view program_path, std::vector<std::string> args,
            const StartSettings& settings, const ToolMain& tool) {
  Console out;
  if (const std::optional<int> status = Start(out, texts, program_path, args, settings)) {
    return *status;
  }
  try {
    return tool(out, args);
  } catch (const FileError& error) {
    out.Report(error);
    return 1;
  }
}

int RunTool(const ToolTexts& texts, int argc, char** argv, ToolMain tool) {
  return RunTool(texts, argc > 0 ? argv[0] : "",
                 std::vector<std::string>(argv + std::min(argc, 1), argv + argc), {}, tool);
}

}  // namespace zelvo::console
