// PumpMessages: handles pending window events, at most once per 10 ms (a
// monotonic clock decides; calls in between return at once), so a check of
// cached files is not slowed down by ten pumps per 64 KiB block.
#pragma once

#include <chrono>

namespace zelvo::desk {

class MessagePump {
 public:
  explicit MessagePump(std::chrono::milliseconds interval = std::chrono::milliseconds(10))
      : interval_(interval) {}

  // Runs QCoreApplication::processEvents() unless the last run was less than the interval ago.
  void Pump();
  // Runs processEvents() now, whatever the interval (after a status line, before a box).
  void PumpNow();

 private:
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace zelvo::desk
