#include "signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zelvo::console {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only what a signal handler may touch: a fixed buffer and a flag.
char g_path[PATH_MAX + 1];
volatile sig_atomic_t g_armed = 0;
struct sigaction g_previous[std::size(kSignals)];

void RemoveAndDie(int signal_number) {
  if (g_armed) ::unlink(g_path);
  // SA_RESETHAND has put the default action back; deliver the signal again.
  ::raise(signal_number);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  const std::size_t length = std::min(path.size(), sizeof g_path - 1);
  std::memcpy(g_path, path.data(), length);
  g_path[length] = '\0';
  g_armed = length == path.size() ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = RemoveAndDie;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &g_previous[i]);
    // A signal ignored at start (nohup) stays ignored.
    if (g_previous[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  g_armed = 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &g_previous[i], nullptr);
  }
}

}  // namespace zelvo::console
