// The walk over a console tool's arguments that both tools share: options
// may stand anywhere before "--", which makes every later argument a name; a
// lone "-" or a word that does not begin with '-' is a name; --help or
// --version anywhere before "--" leaves it as the only argument.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

struct ScannedArguments {
  bool names_only = false;             // "--" ended the options
  std::vector<std::string> arguments;  // the names, or the one --help/--version
  bool help = false;                   // that one: the options are not used
};

// Takes one option (any argument but "--", names, --help and --version).
// `next` hands out the argument after it, for an option whose value follows
// (none at the end). Returns the reason when the option is wrong.
using OptionTaker = std::function<std::optional<std::string>(
    std::string_view option, const std::function<std::optional<std::string_view>()>& next)>;

// Walks `args` (the program name left out), giving each option to `take`.
// Returns the first reason an option is wrong.
std::optional<std::string> ScanArguments(const std::vector<std::string>& args,
                                         const OptionTaker& take, ScannedArguments& scanned);

}  // namespace zelvo
