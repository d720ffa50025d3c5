#include "window/message_pump.h"

#include <time.h>

#include <QCoreApplication>

namespace zelvo::desk {
namespace {

std::chrono::nanoseconds CoarseMonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

void MessagePump::Pump() {
  PumpEvery(interval_);
}

void MessagePump::PumpDuringFile() {
  PumpEvery(file_interval_);
}

void MessagePump::PumpEvery(std::chrono::milliseconds interval) {
  const std::chrono::nanoseconds now = CoarseMonotonicNow();
  if (pumped_ && now - last_ < interval) return;
  pumped_ = true;
  last_ = now;
  if (before_events_) before_events_();
  QCoreApplication::processEvents();
}

void MessagePump::PumpNow() {
  pumped_ = true;
  last_ = CoarseMonotonicNow();
  if (before_events_) before_events_();
  QCoreApplication::processEvents();
}

}  // namespace zelvo::desk
