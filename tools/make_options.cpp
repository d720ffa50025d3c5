#include "make_options.h"

#include <optional>

#include "zelvo/ascii_case.h"

namespace zelvo {
namespace {

// Every value -a takes, for the refusal of any other.
std::string AlgorithmNames() {
  std::string names = "crc32";
  for (const DigestAlgorithm algorithm : kDigestAlgorithms) {
    names += ", ";
    names += DigestName(algorithm);
  }
  return names;
}

std::string NeedsAlgorithm() {
  return "Option -a needs an algorithm (" + AlgorithmNames() + ")";
}

// Sets the list's algorithm from -a's value; the reason when it names none.
std::optional<std::string> TakeAlgorithm(MakeOptions& options, std::string_view value) {
  if (value.empty()) return NeedsAlgorithm();
  if (AsciiLower(value) == "crc32") {
    options.algorithm.reset();
  } else if (const std::optional<DigestAlgorithm> algorithm = DigestFromName(value)) {
    options.algorithm = *algorithm;
  } else {
    return "Unknown algorithm: " + std::string(value) + " (one of " + AlgorithmNames() + ")";
  }
  return std::nullopt;
}

}  // namespace

std::variant<MakeOptions, std::string> ParseMakeOptions(const std::vector<std::string>& args) {
  MakeOptions options;
  std::optional<std::string> help;  // --help or --version, as given
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      options.names_only = true;
      options.arguments.insert(options.arguments.end(),
                               args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      options.arguments.emplace_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      if (!help) help = std::string(arg);
      continue;
    }
    if (arg == "--recursive") {
      options.tree = true;
      continue;
    }
    if (arg == "--tag") {
      options.tagged = true;
      continue;
    }
    // -a's value: what follows "--algorithm=" or the letter, else the next argument.
    std::string_view value;
    bool value_given = false;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      if (arg.substr(0, equals) != "--algorithm") return "Unknown option: " + std::string(arg);
      value_given = equals != std::string_view::npos;
      if (value_given) value = arg.substr(equals + 1);
    } else {
      // A group of letters: any number of r, then perhaps a and its value.
      std::size_t k = 1;
      while (k < arg.size() && arg[k] == 'r') ++k;
      if (k > 1) options.tree = true;
      if (k == arg.size()) continue;
      if (arg[k] != 'a') return "Unknown option: " + std::string(arg);
      value = arg.substr(k + 1);
      value_given = !value.empty();
    }
    if (!value_given) {
      if (i + 1 == args.size()) return NeedsAlgorithm();
      value = args[++i];
    }
    if (std::optional<std::string> refusal = TakeAlgorithm(options, value)) return *refusal;
  }
  if (help) {
    options.arguments = {*help};
    options.names_only = false;
    return options;
  }
  if (options.tagged && !options.algorithm) {
    return std::string("--tag goes with -a and a digest algorithm: an SFV has no tagged lines");
  }
  for (std::size_t i = 1; options.tree && i < options.arguments.size(); ++i) {
    if (options.arguments[i].find('/') != std::string::npos) {
      return "With -r a mask has no folder part: " + options.arguments[i];
    }
  }
  return options;
}

}  // namespace zelvo
