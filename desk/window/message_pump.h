// PumpMessages: handles pending window events, at most once per 10 ms (a
// monotonic clock decides; calls in between return at once), so a check of
// cached files is not slowed down by ten pumps per 64 KiB block. The clock is
// the coarse one: it is read ten times per block, and a few milliseconds of
// resolution do not matter for a 10 ms interval.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace zelvo::desk {

class MessagePump {
 public:
  explicit MessagePump(std::chrono::milliseconds interval = std::chrono::milliseconds(10))
      : interval_(interval) {}

  // Runs QCoreApplication::processEvents() unless the last run was less than the interval ago.
  void Pump();
  // Runs processEvents() now, whatever the interval (after a status line, before a box).
  void PumpNow();
  // Called right before each processEvents() (none: empty), so a writer that
  // holds lines back can put them on screen first.
  void SetBeforeEvents(std::function<void()> hook) { before_events_ = std::move(hook); }

 private:
  std::chrono::milliseconds interval_;
  bool pumped_ = false;
  std::chrono::nanoseconds last_{};
  std::function<void()> before_events_;
};

}  // namespace zelvo::desk
