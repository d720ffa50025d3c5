#include "window/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <csignal>

namespace zelvo::desk {
namespace {

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_write_fd = -1;

extern "C" void WriteSignalByte(int signal_number) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  if (g_write_fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(g_write_fd, &byte, 1);
  }
  errno = saved_errno;
}

// A signal that was ignored when the program started (nohup, a background
// job of a shell) stays ignored.
void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : kExitSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

ExitSignals::ExitSignals(QWidget* window) : window_(window) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no pipe: default handling stays
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::OnSignalByte);
  g_write_fd = write_fd_;
  SetHandler(WriteSignalByte);
}

ExitSignals::~ExitSignals() {
  if (read_fd_ < 0) return;
  SetHandler(SIG_DFL);
  g_write_fd = -1;
  ::close(read_fd_);
  ::close(write_fd_);
}

void ExitSignals::OnSignalByte() {
  char bytes[16];
  while (::read(read_fd_, bytes, sizeof bytes) > 0) {
  }
  // Closing the window ends a run at its next pump; quitting ends the event loop
  // and closes any other window (a free-standing box) too.
  if (window_) window_->close();
  QCoreApplication::quit();
}

}  // namespace zelvo::desk
