// What a run reports beyond the window: its progress while it goes (for the
// launcher's bar) and its end (a notification when the window is away).
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace zelvo::desk {

// Where a run's reports go; the composition root passes the desktop's, tests a fake.
class RunProgressSink {
 public:
  virtual ~RunProgressSink() = default;
  // The share of the run done, 0..1; shows the progress while a run goes.
  virtual void ShowProgress(double fraction) = 0;
  // The run has ended: its progress is no longer shown.
  virtual void HideProgress() = 0;
  // A run ended while the window was hidden or minimised; `summary` says how.
  virtual void NotifyRunEnd(const QString& summary) = 0;
};

// Works out the share of a run done from where the current file lies in the
// run and how far its check has come, and passes it on at most four times a
// second; a run's start and end always go through.
class RunProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kMinInterval{250};

  // No sink: nothing is reported. `window_away` tells whether the window is
  // hidden or minimised.
  RunProgress(RunProgressSink* sink, std::function<bool()> window_away,
              Clock clock = std::chrono::steady_clock::now);

  // A run starts at 0.
  void Begin();
  // The current file is file `index` (from 0) of `count`.
  void FileOf(std::size_t index, std::size_t count);
  // The current file takes up the run from `from` to `to` (shares 0..1).
  void Span(double from, double to);
  // How far the current file's check has come, 0..100.
  void SetFilePercent(int percent);
  // The run has ended. A summary is sent as a notification when the window is
  // away; a run that an error ended has none. Nothing when no run is going.
  void End(const QString& summary = {});

 private:
  void Report(bool always);

  RunProgressSink* sink_;
  std::function<bool()> window_away_;
  Clock clock_;
  bool running_ = false;
  double from_ = 0;
  double to_ = 0;
  int percent_ = 0;
  double sent_ = 0;
  std::optional<std::chrono::steady_clock::time_point> sent_at_;
};

}  // namespace zelvo::desk
