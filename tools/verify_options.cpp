#include "verify_options.h"

#include <charconv>
#include <optional>

namespace zelvo {
namespace {

// The value of -j, or none when it is no number in 1..kMaxJobs.
std::optional<int> ParseJobs(std::string_view text) {
  int jobs = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, jobs);
  if (text.empty() || error != std::errc() || at != end || jobs < 1 || jobs > kMaxJobs) {
    return std::nullopt;
  }
  return jobs;
}

// The switch an option letter sets, or none for a letter that is no switch.
bool* SwitchOf(VerifyOptions& options, char letter) {
  switch (letter) {
    case 'e':
      return &options.embedded;
    case 'u':
      return &options.unlisted;
    case 'r':
      return &options.tree;
    case 'q':
      return &options.quiet;
    default:
      return nullptr;
  }
}

// The letter of a long option that has one (--jobs is taken apart first).
char LetterOf(std::string_view option) {
  static constexpr std::pair<std::string_view, char> kLong[] = {{"--embedded", 'e'},
                                                                {"--unlisted", 'u'},
                                                                {"--recursive", 'r'},
                                                                {"--quiet", 'q'},
                                                                {"--jobs", 'j'}};
  for (const auto& [name, letter] : kLong) {
    if (option == name) return letter;
  }
  return 0;
}

}  // namespace

std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args) {
  VerifyOptions options;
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
    if (arg == "--status") {
      options.status_only = true;
      continue;
    }
    // A long option is read as its letter ("--jobs=4" as "-j4"); a group of
    // letters one by one.
    std::string letters(arg.substr(1));
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const char letter = LetterOf(arg.substr(0, equals));
      if (letter == 0 || (equals != std::string_view::npos && letter != 'j')) {
        return "Unknown option: " + std::string(arg);
      }
      letters = std::string(1, letter);
      if (equals != std::string_view::npos) letters += arg.substr(equals + 1);
    }
    for (std::size_t k = 0; k < letters.size(); ++k) {
      if (bool* on = SwitchOf(options, letters[k])) {
        *on = true;
        continue;
      }
      if (letters[k] != 'j') return "Unknown option: " + std::string(arg);
      std::string value = letters.substr(k + 1);
      if (value.empty() && arg.find('=') == std::string_view::npos) {
        if (i + 1 == args.size()) return std::string("Option -j needs a number");
        value = args[++i];
      }
      const std::optional<int> jobs = ParseJobs(value);
      if (!jobs) {
        return "Option -j needs a number from 1 to " + std::to_string(kMaxJobs) + ", not " + value;
      }
      options.jobs = *jobs;
      break;
    }
  }
  if (help) {
    options.arguments = {*help};
    options.names_only = false;
  }
  return options;
}

}  // namespace zelvo
