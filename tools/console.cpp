#include "console.h"

#include <cstdio>
#include <optional>

#include "zelvo/file_search.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::console {
namespace {

constexpr std::string_view kTitlePrefix = "Zelvo 1.2 command line utilities - ";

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

void Console::Begin(std::string_view text) {
  Put(text);
  std::fflush(stdout);
  line_open_ = true;
}

void Console::End(std::string_view text) {
  Line(text);
}

void Console::Report(const FileError& error) {
  if (line_open_) Put("\n");
  Line(PrintableName(error.what()));
  std::fflush(stdout);
}

namespace {

// Returns the exit status when the opening already ended the run.
std::optional<int> Start(Console& out, const ToolTexts& texts, int argc, char** argv) {
  const std::string title = std::string(kTitlePrefix) + std::string(texts.title);
  const std::string_view only = argc == 2 ? std::string_view(argv[1]) : std::string_view();
  if (only == "--version") {
    out.Line(title);
    return 0;
  }
  out.Line(title);
  out.Line("");
  const bool help = only == "--help";
  if (help || argc - 1 < texts.min_arguments) {
    const std::string program = SplitPath(argc > 0 ? argv[0] : "").name;
    out.Line("Usage: " + program + std::string(texts.arguments));
    out.Line(texts.explanation);
    return help ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace

int RunTool(const ToolTexts& texts, int argc, char** argv, ToolMain tool) {
  Console out;
  if (const std::optional<int> status = Start(out, texts, argc, argv)) return *status;
  try {
    return tool(out, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const FileError& error) {
    out.Report(error);
    return 1;
  }
}

}  // namespace zelvo::console
