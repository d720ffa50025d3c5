// What the check core shows of the file being read, in the window: the bar
// of a mode follows the file whose line is shown, and the window handles its
// events while the run waits for that file's result.
#pragma once

#include "zelvo/crc32.h"
#include "zelvo/read_progress.h"

namespace zelvo::desk {

class Tmainform;

class WindowReadProgress : public ReadProgress {
 public:
  // `bar`: the mode's progress target (Gauge2, Gauge3).
  WindowReadProgress(Tmainform& form, ProgressTarget bar) : form_(form), bar_(bar) {}

  void Show(std::uint64_t size, int percent, Clock::duration elapsed,
            Clock::time_point now) override;
  void Erase() override {}
  // The window is looked at as often as its pump may run.
  Clock::duration Interval() const override { return kPumpInterval; }
  // The window's pump; throws ProgramClosing once the window is closed.
  void Waiting() override;
  // The bar at `percent` (100: the shown file was read to its end).
  void SetPercent(int percent);

 private:
  static constexpr Clock::duration kPumpInterval = std::chrono::milliseconds(10);
  Tmainform& form_;
  const ProgressTarget bar_;
};

}  // namespace zelvo::desk
