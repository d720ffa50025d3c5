// The options sfvmake takes in front of its list's name and masks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelvo/digest.h"

namespace zelvo {

struct OptionText;

struct MakeOptions {
  bool tree = false;  // -r: the matching files of the whole tree below the list's folder
  // -r --exclude PATTERN: the walk passes over what these globs match.
  std::vector<std::string> excluded;
  bool follow = false;  // -r --follow: the walk follows links to folders
  // -a: a digest list of this algorithm, as its reference tool writes one;
  // none (crc32, the default): the SFV.
  std::optional<DigestAlgorithm> algorithm = std::nullopt;
  bool algorithm_given = false;  // -a stood in the options (crc32 too)
  bool tagged = false;           // --tag: the tagged form of the digest lines
  // --files-from: a file of names to list, one a line ("-": standard input).
  std::optional<std::string> files_from = std::nullopt;
  bool null_ends_names = false;        // -0: the names of --files-from end with NUL
  bool update = false;                 // --update: add the files the list does not name
  bool names_only = false;             // "--" ended the options
  std::vector<std::string> arguments;  // the list's name and the masks
};

// The forms --help shows after the program name, one per line.
inline constexpr std::string_view kMakeHelpUsage =
    " [-r] [-a ALGO] [--] filename.sfv filemask...\n"
    " [-a ALGO] [-0] --files-from FILE [--] filename.sfv [filemask...]\n"
    " --update [-r] [--] LIST [filemask...]\n"
    " --help | --version";

// What --help adds to the usage lines: the option lines of the table, -a's
// algorithms from the digest registry.
std::string_view MakeOptionsHelp();

// The options of more than one letter the parser takes ("--", "--help", ...).
std::vector<std::string> MakeLongOptions();
// What --help shows of each option, in the table's order (for the shell
// completions).
std::vector<OptionText> MakeOptionTexts();

// Takes the options from `args` (the program name left out): they may stand
// anywhere before "--" (dropped), which makes every later argument a name.
// Single-letter options may be grouped ("-ra sha256"); -a's algorithm may
// follow in the same argument ("-asha256"), as the next argument, or, in the
// long form, after '=' ("--algorithm=sha256"); a later -a overrides an
// earlier one. A lone "-" is a name. --help or --version anywhere before "--"
// leaves it as the only argument, for the usual start. Returns the reason
// when the options are wrong, naming the argument as it was given.
std::variant<MakeOptions, std::string> ParseMakeOptions(const std::vector<std::string>& args);

}  // namespace zelvo
