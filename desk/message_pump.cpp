#include "message_pump.h"

#include <QCoreApplication>

namespace zelvo::desk {

void MessagePump::Pump() {
  const auto now = std::chrono::steady_clock::now();
  if (last_ != std::chrono::steady_clock::time_point{} && now - last_ < interval_) return;
  last_ = now;
  QCoreApplication::processEvents();
}

void MessagePump::PumpNow() {
  last_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents();
}

}  // namespace zelvo::desk
