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

}  // namespace

std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args) {
  VerifyOptions options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      options.names_only = true;
      ++i;
      break;
    }
    if (arg == "--help" || arg == "--version") break;
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--embedded") {
      options.embedded = true;
      continue;
    }
    if (arg == "--unlisted") {
      options.unlisted = true;
      continue;
    }
    if (arg[1] == '-') return "Unknown option: " + std::string(arg);
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      if (letter == 'e') {
        options.embedded = true;
      } else if (letter == 'u') {
        options.unlisted = true;
      } else if (letter == 'r') {
        options.tree = true;
      } else if (letter == 'q') {
        options.quiet = true;
      } else if (letter == 'j') {
        std::string_view value = arg.substr(k + 1);
        if (value.empty()) {
          if (i + 1 == args.size()) return std::string("Option -j needs a number");
          value = args[++i];
        }
        const std::optional<int> jobs = ParseJobs(value);
        if (!jobs) {
          return "Option -j needs a number from 1 to " + std::to_string(kMaxJobs) + ", not " +
                 std::string(value);
        }
        options.jobs = *jobs;
        break;
      } else {
        return "Unknown option: -" + std::string(1, letter);
      }
    }
  }
  options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

}  // namespace zelvo
