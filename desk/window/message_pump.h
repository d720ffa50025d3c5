// PumpMessages: handles pending window events, at most once per 10 ms (a
// monotonic clock decides; calls in between return at once), so a check of
// cached files is not slowed down by ten pumps per 64 KiB block. While a file
// is read the interval is 50 ms: each pump then repaints the bar and the
// panes, and a repaint costs more than the reading of many blocks; 50 ms is
// still quicker than a person notices. The clock is the coarse one: it is
// read ten times per block, and a few milliseconds of resolution do not
// matter for these intervals.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace zelvo::desk {

class MessagePump {
 public:
  explicit MessagePump(std::chrono::milliseconds interval = std::chrono::milliseconds(10),
                       std::chrono::milliseconds file_interval = std::chrono::milliseconds(50))
      : interval_(interval), file_interval_(file_interval) {}

  // Runs QCoreApplication::processEvents() unless the last run was less than the interval ago.
  void Pump();
  // The same with the interval for pumps from inside a file's reading.
  void PumpDuringFile();
  // Runs processEvents() now, whatever the interval (after a status line, before a box).
  void PumpNow();
  // Called right before each processEvents() (none: empty), so a writer that
  // holds lines back can put them on screen first.
  void SetBeforeEvents(std::function<void()> hook) { before_events_ = std::move(hook); }

 private:
  void PumpEvery(std::chrono::milliseconds interval);

  std::chrono::milliseconds interval_;
  std::chrono::milliseconds file_interval_;
  bool pumped_ = false;
  std::chrono::nanoseconds last_{};
  std::function<void()> before_events_;
};

}  // namespace zelvo::desk
