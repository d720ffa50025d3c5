#include "verify_options.h"

#include "option_scan.h"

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
  const auto take = [&options](std::string_view arg,
                               const auto& next) -> std::optional<std::string> {
    if (arg == "--status") {
      options.status_only = true;
      return std::nullopt;
    }
    if (arg == "--require-signature") {
      options.require_signature = true;
      return std::nullopt;
    }
    if (arg == "--keyring" || arg.starts_with("--keyring=")) {
      std::optional<std::string_view> file;
      if (arg.size() > 9) {
        file = arg.substr(10);
      } else {
        file = next();
      }
      if (!file || file->empty()) return std::string("Option --keyring needs a file");
      options.keyring_files.emplace_back(*file);
      return std::nullopt;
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
        const std::optional<std::string_view> following = next();
        if (!following) return std::string("Option -j needs a number");
        value = *following;
      }
      const std::optional<int> jobs = ParseJobs(value);
      if (!jobs) {
        return "Option -j needs a number from 1 to " + std::to_string(kMaxJobs) + ", not " + value;
      }
      options.jobs = *jobs;
      break;
    }
    return std::nullopt;
  };
  ScannedArguments scanned;
  if (std::optional<std::string> refusal = ScanArguments(args, take, scanned)) return *refusal;
  options.names_only = scanned.names_only;
  options.arguments = std::move(scanned.arguments);
  return options;
}

}  // namespace zelvo
