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
  std::optional<std::string> help;  // --help or --version, as given
  const auto take_jobs = [&options](std::string_view value) -> std::optional<std::string> {
    const std::optional<int> jobs = ParseJobs(value);
    if (!jobs) {
      return "Option -j needs a number from 1 to " + std::to_string(kMaxJobs) + ", not " +
             std::string(value);
    }
    options.jobs = *jobs;
    return std::nullopt;
  };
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
    if (arg.starts_with("--")) {
      if (arg == "--embedded") {
        options.embedded = true;
      } else if (arg == "--unlisted") {
        options.unlisted = true;
      } else if (arg == "--quiet") {
        options.quiet = true;
      } else if (arg == "--recursive") {
        options.tree = true;
      } else if (arg == "--status") {
        options.status_only = true;
      } else if (arg == "--jobs") {
        if (i + 1 == args.size()) return std::string("Option -j needs a number");
        if (auto refusal = take_jobs(args[++i])) return *refusal;
      } else if (arg.starts_with("--jobs=")) {
        if (auto refusal = take_jobs(arg.substr(7))) return *refusal;
      } else {
        return "Unknown option: " + std::string(arg);
      }
      continue;
    }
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
        if (auto refusal = take_jobs(value)) return *refusal;
        break;
      } else {
        return "Unknown option: " + std::string(arg);
      }
    }
  }
  if (help) {
    options.arguments = {*help};
    options.names_only = false;
  }
  return options;
}

}  // namespace zelvo
