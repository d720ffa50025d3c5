#include "window/run_progress.h"

#include <algorithm>
#include <utility>

namespace zelvo::desk {

RunProgress::RunProgress(RunProgressSink* sink, std::function<bool()> window_away, Clock clock)
    : sink_(sink), window_away_(std::move(window_away)), clock_(std::move(clock)) {}

void RunProgress::Begin() {
  if (sink_ == nullptr) return;
  running_ = true;
  from_ = to_ = 0;
  percent_ = 0;
  Report(true);
}

void RunProgress::FileOf(std::size_t index, std::size_t count) {
  if (count == 0) return;
  const auto whole = static_cast<double>(count);
  Span(static_cast<double>(index) / whole, static_cast<double>(index + 1) / whole);
}

void RunProgress::Span(double from, double to) {
  if (!running_) return;
  from_ = std::clamp(from, 0.0, 1.0);
  to_ = std::clamp(to, from_, 1.0);
  percent_ = 0;
  Report(false);
}

void RunProgress::SetFilePercent(int percent) {
  // Called for every block read: only a new percent is worth a look at the clock.
  if (!running_ || percent == percent_) return;
  percent_ = std::clamp(percent, 0, 100);
  Report(false);
}

void RunProgress::End(const QString& summary) {
  if (!running_) return;
  running_ = false;
  sent_at_.reset();
  sink_->HideProgress();
  if (!summary.isEmpty() && window_away_ && window_away_()) sink_->NotifyRunEnd(summary);
}

void RunProgress::Report(bool always) {
  const double fraction = from_ + (to_ - from_) * percent_ / 100.0;
  if (!always && fraction == sent_) return;
  const auto now = clock_();
  if (!always && sent_at_ && now - *sent_at_ < kMinInterval) return;
  sent_at_ = now;
  sent_ = fraction;
  sink_->ShowProgress(fraction);
}

}  // namespace zelvo::desk
