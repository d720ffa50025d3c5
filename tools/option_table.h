// A console tool's options as one table: each row's letter, long name,
// argument and help lines. The table drives the parser (one row per option),
// the option lines of --help and the list of long options.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "option_scan.h"

namespace zelvo {

// The most characters of a line of --help, and the column (from 0) where an
// option's help begins.
inline constexpr std::size_t kHelpLineWidth = 79;
inline constexpr std::size_t kOptionHelpColumn = 19;

// What --help shows of an option.
struct OptionText {
  char letter = 0;            // 0: the long name only
  std::string_view name;      // the long name without "--" ("" for "--" itself)
  std::string_view argument;  // "N", "ALGO"; empty: the option takes none
  std::string help;           // its help, lines apart by '\n'
  // The argument walk itself takes it ("--", "--help", "--version").
  bool by_scanner = false;
};

// One option of a tool whose options are `Options`.
template <typename Options>
struct OptionRow {
  OptionText text;
  // A switch: what it turns on.
  bool Options::*flag = nullptr;
  // An option with an argument: takes its value (nullopt when none followed);
  // the reason when the value is wrong.
  std::optional<std::string> (*take)(Options&, std::optional<std::string_view>) = nullptr;
};

// The option lines of --help: "  -r, --recursive  help", "      --tag  help",
// "  --help  help", help starting in column 20 (on a line of its own when the
// option is longer); no line end after the last.
std::string OptionHelpLines(std::span<const OptionText> options);

// "--name" of every row with a long name, and "--" (what the completion lists).
std::vector<std::string> LongOptionNames(std::span<const OptionText> options);

// `words` joined by blanks into lines of at most `width` characters (a word
// longer than that on a line of its own), lines apart by '\n'.
std::string WrappedWords(const std::vector<std::string>& words, std::size_t width);
// The words of `text`, apart by blanks.
std::vector<std::string> WordsOf(std::string_view text);

// Takes one option (`arg` begins with '-'; not "--", --help or --version) by
// the table: "--name", "--name=value" or "--name value" for a long option, a
// group of letters ("-rq"), the last of which may take a value from the rest
// of the group or the next argument ("-j4", "-j 4"). Returns the reason when
// it is wrong.
template <typename Options>
std::optional<std::string> TakeOption(
    std::span<const OptionRow<Options>> rows, Options& options, std::string_view arg,
    const std::function<std::optional<std::string_view>()>& next) {
  const auto unknown = [&arg] { return "Unknown option: " + std::string(arg); };
  const auto find = [&rows](const auto& matches) -> const OptionRow<Options>* {
    for (const OptionRow<Options>& row : rows) {
      if (!row.text.by_scanner && matches(row.text)) return &row;
    }
    return nullptr;
  };
  if (arg.starts_with("--")) {
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    const OptionRow<Options>* row = find([name](const OptionText& t) { return t.name == name; });
    if (row == nullptr) return unknown();
    if (row->flag != nullptr) {
      if (equals != std::string_view::npos) return unknown();
      options.*(row->flag) = true;
      return std::nullopt;
    }
    return row->take(options, equals != std::string_view::npos
                                  ? std::optional<std::string_view>(arg.substr(equals + 1))
                                  : next());
  }
  for (std::size_t k = 1; k < arg.size(); ++k) {
    const char letter = arg[k];
    const OptionRow<Options>* row =
        find([letter](const OptionText& t) { return t.letter != 0 && t.letter == letter; });
    if (row == nullptr) return unknown();
    if (row->flag != nullptr) {
      options.*(row->flag) = true;
      continue;
    }
    const std::string_view rest = arg.substr(k + 1);
    return row->take(options, rest.empty() ? next() : std::optional<std::string_view>(rest));
  }
  return std::nullopt;
}

// Walks `args` (the program name left out; ScanArguments), taking every
// option by the table into `options`, and sets its `names_only` and
// `arguments`; `help` says whether those are the one --help or --version.
// Returns the first reason an option is wrong.
template <typename Options>
std::optional<std::string> ParseByTable(std::span<const OptionRow<Options>> rows,
                                        const std::vector<std::string>& args, Options& options,
                                        bool& help) {
  const OptionTaker take = [&](std::string_view arg, const auto& next) {
    return TakeOption<Options>(rows, options, arg, next);
  };
  ScannedArguments scanned;
  if (std::optional<std::string> refusal = ScanArguments(args, take, scanned)) return refusal;
  options.names_only = scanned.names_only;
  options.arguments = std::move(scanned.arguments);
  help = scanned.help;
  return std::nullopt;
}

// The OptionTexts of a table, for the two functions above.
template <typename Options>
std::vector<OptionText> TextsOf(std::span<const OptionRow<Options>> rows) {
  std::vector<OptionText> texts;
  for (const OptionRow<Options>& row : rows) texts.push_back(row.text);
  return texts;
}

}  // namespace zelvo
