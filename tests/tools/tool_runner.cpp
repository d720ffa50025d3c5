#include "tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace zelvo::testing {
namespace {

constexpr auto kHangLimit = std::chrono::seconds(60);

// Reads both pipes until they close or the limit passes.
bool Drain(int out_fd, int err_fd, RunResult& result) {
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// The arguments with the options the environment adds for sfvverify.
std::vector<std::string> WithAddedOptions(const std::string& program,
                                          const std::vector<std::string>& args) {
  const char* added = std::getenv("ZELVO_TEST_SFVVERIFY_OPTIONS");
  const bool is_verify = program.size() >= 9 && program.ends_with("sfvverify") &&
                         (program.size() == 9 || program[program.size() - 10] == '/');
  const bool starts_only = args.size() == 1 && (args[0] == "--help" || args[0] == "--version");
  if (added == nullptr || !is_verify || starts_only) return args;
  std::vector<std::string> all;
  std::istringstream words(added);
  for (std::string word; words >> word;) all.push_back(word);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// Opens a terminal pair; returns the controlling side and sets `child_side`.
int OpenTerminal(int& child_side) {
  const int main_side = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (main_side < 0 || ::grantpt(main_side) != 0 || ::unlockpt(main_side) != 0) return -1;
  child_side = ::open(::ptsname(main_side), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return child_side < 0 ? -1 : main_side;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return {};
  if (options.stderr_terminal) {
    err_pipe[0] = OpenTerminal(err_pipe[1]);
    if (err_pipe[0] < 0) return {};
  } else if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    return {};
  }
  std::vector<std::string> argv_text{program};
  const std::vector<std::string> all_args = WithAddedOptions(program, args);
  argv_text.insert(argv_text.end(), all_args.begin(), all_args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    if (options.output == OutputSink::kFull) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0) ::_exit(125);
      ::dup2(full, STDOUT_FILENO);
    } else if (options.output == OutputSink::kClosedPipe) {
      int closed[2];
      if (::pipe(closed) != 0) ::_exit(125);
      ::close(closed[0]);
      ::dup2(closed[1], STDOUT_FILENO);
      ::signal(SIGPIPE, SIG_IGN);  // kept across exec
    }
    ::dup2(err_pipe[1], STDERR_FILENO);
    const int null_fd =
        ::open(options.input_file.empty() ? "/dev/null" : options.input_file.c_str(), O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::setenv("TZ", "UTC", 1);
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(125);
    if (options.max_file_size) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlimit limit{*options.max_file_size, *options.max_file_size};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
    if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(options.user->gid) != 0 ||
                         ::setuid(options.user->uid) != 0)) {
      ::_exit(125);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult result;
  if (child < 0) return result;
  if (!Drain(out_pipe[0], err_pipe[0], result)) {
    ::kill(child, SIGKILL);
    result.hung = true;
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string MaskHeaderTime(std::string sfv) {
  static const std::regex header(
      R"((; Generated by [^\r\n]* on )\d{4}-\d\d-\d\d at \d\d:\d\d\.\d\d)");
  return std::regex_replace(sfv, header, "$1<date> at <time>",
                            std::regex_constants::format_first_only);
}

}  // namespace zelvo::testing
