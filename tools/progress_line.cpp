#include "progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "console.h"
#include "signal_cleanup.h"

namespace zelvo {

ProgressLine::ProgressLine(std::function<void(std::string_view)> write,
                           std::function<void(std::string_view)> drawn)
    : write_(std::move(write)), drawn_(std::move(drawn)) {}

std::unique_ptr<ProgressLine> ProgressLine::ForTerminal() {
  if (::isatty(STDERR_FILENO) != 1) return nullptr;
  return std::make_unique<ProgressLine>(
      [](std::string_view text) {
        console::FlushOutput();  // the lines before it come first
        // Standard error is unbuffered: the text reaches the terminal at once.
        std::fwrite(text.data(), 1, text.size(), stderr);
      },
      console::EraseOnSignal);
}

void ProgressLine::Show(std::uint64_t size, int percent, Clock::duration elapsed,
                        Clock::time_point now) {
  if (size <= kMinSize || elapsed < kInterval) return;
  if (drawn_length_ > 0 && now - last_drawn_ < kInterval) return;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double megabytes = static_cast<double>(size) / 1e6 * std::clamp(percent, 0, 100) / 100.0;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%3d%% %8.1f MB/s",
                                   std::clamp(percent, 0, 100), megabytes / seconds);
  std::string line(text, static_cast<std::size_t>(std::max(length, 0)));
  // Pad over a longer earlier drawing, then step back to where the line began.
  if (line.size() < drawn_length_) line.append(drawn_length_ - line.size(), ' ');
  const std::size_t length_drawn = line.size();
  line.append(length_drawn, '\b');
  write_(line);
  drawn_length_ = length_drawn;
  last_drawn_ = now;
  if (drawn_) drawn_(EraseText());
}

void ProgressLine::Erase() {
  if (drawn_length_ == 0) return;
  if (drawn_) drawn_("");
  write_(EraseText());
  drawn_length_ = 0;
}

std::string ProgressLine::EraseText() const {
  return std::string(drawn_length_, ' ') + std::string(drawn_length_, '\b');
}

}  // namespace zelvo
