#include "window/window_read_progress.h"

#include "window/mainform.h"

namespace zelvo::desk {

void WindowReadProgress::Show(std::uint64_t, int percent, Clock::duration, Clock::time_point) {
  SetPercent(percent);
}

void WindowReadProgress::Waiting() {
  form_.PumpMessages();
}

void WindowReadProgress::SetPercent(int percent) {
  form_.crc_hooks().set_progress(bar_, percent);
}

}  // namespace zelvo::desk
