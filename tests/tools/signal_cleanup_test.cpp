// What a fatal signal undoes before it ends the program: the temporary file
// is removed and the progress line erased, for every signal that is caught.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "progress_line.h"
#include "signal_cleanup.h"
#include "test_support.h"

namespace zelvo::testing {
namespace {

constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF};

struct Death {
  int signal = 0;      // the signal the child died of; 0 when it did not
  std::string erased;  // what it wrote to standard error
};

// Runs `body` in a child whose standard error is a pipe, then raises `signal`.
template <typename Body>
Death DieOf(int signal_number, Body body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int fatal : kFatalSignals) ::signal(fatal, SIG_DFL);  // none ignored from above
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    body();
    ::raise(signal_number);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  Death death;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    death.erased.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) death.signal = WTERMSIG(status);
  return death;
}

TEST(SignalCleanupTest, EveryFatalSignalRemovesTheFileAndErasesTheLine) {
  TempDir dir;
  const std::string part = dir / ".zelvo-test.part";
  for (const int signal_number : kFatalSignals) {
    ::close(::open(part.c_str(), O_CREAT | O_WRONLY, 0600));
    const Death death = DieOf(signal_number, [&] {
      static console::RemoveOnSignal guard(part);
      ProgressLine progress([](std::string_view) {}, console::EraseOnSignal);
      progress.Show(ProgressLine::kMinSize + 1, 40, std::chrono::seconds(1),
                    ProgressLine::Clock::now());
    });
    EXPECT_EQ(death.signal, signal_number) << strsignal(signal_number);
    EXPECT_NE(::access(part.c_str(), F_OK), 0) << strsignal(signal_number) << ": file left";
    const std::size_t width = death.erased.size() / 2;
    EXPECT_GT(width, 0u) << strsignal(signal_number);
    EXPECT_EQ(death.erased, std::string(width, ' ') + std::string(width, '\b'))
        << strsignal(signal_number);
  }
}

TEST(SignalCleanupTest, NothingToUndoOnceTheWorkIsDone) {
  TempDir dir;
  const std::string kept = dir / "kept.sfv";
  ::close(::open(kept.c_str(), O_CREAT | O_WRONLY, 0600));
  const Death death = DieOf(SIGTERM, [&] {
    { const console::RemoveOnSignal guard(kept); }  // the file was put in place
    ProgressLine progress([](std::string_view) {}, console::EraseOnSignal);
    progress.Show(ProgressLine::kMinSize + 1, 40, std::chrono::seconds(1),
                  ProgressLine::Clock::now());
    progress.Erase();
  });
  EXPECT_EQ(death.signal, SIGTERM);
  EXPECT_EQ(::access(kept.c_str(), F_OK), 0);
  EXPECT_EQ(death.erased, "");
}

}  // namespace
}  // namespace zelvo::testing
