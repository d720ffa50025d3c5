#include "signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace zelvo::console {
namespace {

// Every signal whose default action ends the program and that a handler may
// catch; SIGKILL and SIGSTOP cannot be caught.
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF};

// Only what a signal handler may touch: fixed buffers and lock-free flags.
char g_path[PATH_MAX + 1];
std::atomic<bool> g_path_armed{false};
char g_erase[256];
std::atomic<std::size_t> g_erase_length{0};
std::atomic<const char*> g_output{nullptr};
std::atomic<const std::atomic<std::size_t>*> g_output_length{nullptr};

void UndoAndDie(int signal_number) {
  const int saved_errno = errno;
  if (g_path_armed.load()) ::unlink(g_path);
  const std::size_t erase_length = g_erase_length.load();
  if (erase_length > 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_erase, erase_length);
  }
  const char* output = g_output.load();
  const std::atomic<std::size_t>* output_length = g_output_length.load();
  // A closed pipe takes no more.
  if (signal_number != SIGPIPE && output != nullptr && output_length != nullptr) {
    const std::size_t length = output_length->load();
    for (std::size_t done = 0; done < length;) {
      const ssize_t written = ::write(STDOUT_FILENO, output + done, length - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
  }
  errno = saved_errno;
  // SA_RESETHAND has put the default action back; deliver the signal again.
  ::raise(signal_number);
}

// Installs the handler once for every fatal signal not ignored at start (a
// signal ignored by nohup or a shell stays ignored).
void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = UndoAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal_number : kFatalSignals) sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal_number : kFatalSignals) {
      struct sigaction previous {};
      ::sigaction(signal_number, nullptr, &previous);
      if (previous.sa_handler != SIG_IGN) ::sigaction(signal_number, &action, nullptr);
    }
  });
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  InstallHandlers();
  g_path_armed = false;
  if (path.size() >= sizeof g_path) return;  // cannot be held: left to the writer
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  g_path_armed = true;
}

RemoveOnSignal::~RemoveOnSignal() {
  g_path_armed = false;
}

void EraseOnSignal(std::string_view text) {
  InstallHandlers();
  g_erase_length = 0;
  const std::size_t length = std::min(text.size(), sizeof g_erase);
  std::memcpy(g_erase, text.data(), length);
  g_erase_length = length;
}

void WriteOnSignal(const char* buffer, const std::atomic<std::size_t>* length) {
  InstallHandlers();
  g_output_length = length;
  g_output = buffer;
}

}  // namespace zelvo::console
