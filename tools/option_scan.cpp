/*
 * Sorts arguments into names and options in one pass, the loop and `next` sharing the index `i`.
 * An option that calls `next` uses up the following argument, even "--" or "--help", so the loop
 * never sees it.
 */
#include "option_scan.h"

namespace zelvo {

std::optional<std::string> ScanArguments(const std::vector<std::string>& args,
                                         const OptionTaker& take, ScannedArguments& scanned) {
  std::optional<std::string> help;  // --help or --version, as given
  std::size_t i = 0;
  const auto next = [&]() -> std::optional<std::string_view> {
    if (i + 1 == args.size()) return std::nullopt;
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      scanned.names_only = true;
      scanned.arguments.insert(scanned.arguments.end(),
                               args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      scanned.arguments.emplace_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      if (!help) help = std::string(arg);
      continue;
    }
    if (std::optional<std::string> refusal = take(arg, next)) return refusal;
  }
  // Applied after the walk, so a refused option before "--" wins over --help, and names gathered
  // so far are replaced.
  if (help) {
    scanned.arguments = {*help};
    scanned.names_only = false;
    scanned.help = true;
  }
  return std::nullopt;
}

}  // namespace zelvo
