#include "make_options.h"

#include "option_scan.h"

#include <optional>

#include "zelvo/ascii_case.h"

namespace zelvo {
namespace {

// Every value -a takes, for the refusal of any other.
std::string AlgorithmNames() {
  std::string names = "crc32";
  for (const DigestInfo& row : DigestRegistry()) {
    names += ", ";
    names += row.name();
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
  const auto take = [&options](std::string_view arg,
                               const auto& next) -> std::optional<std::string> {
    if (arg == "--recursive") {
      options.tree = true;
      return std::nullopt;
    }
    if (arg == "--tag") {
      options.tagged = true;
      return std::nullopt;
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
      if (k == arg.size()) return std::nullopt;
      if (arg[k] != 'a') return "Unknown option: " + std::string(arg);
      value = arg.substr(k + 1);
      value_given = !value.empty();
    }
    if (!value_given) {
      const std::optional<std::string_view> following = next();
      if (!following) return NeedsAlgorithm();
      value = *following;
    }
    return TakeAlgorithm(options, value);
  };
  ScannedArguments scanned;
  if (std::optional<std::string> refusal = ScanArguments(args, take, scanned)) return *refusal;
  options.names_only = scanned.names_only;
  options.arguments = std::move(scanned.arguments);
  if (scanned.help) return options;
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
