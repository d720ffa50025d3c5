// A one-line percentage and rate for a big file being read, drawn on a
// terminal after whatever the line already holds and erased again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelvo {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // Files up to this size are read too fast to need a progress line.
  static constexpr std::uint64_t kMinSize = std::uint64_t{64} << 20;
  // At most ten drawings a second.
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);

  // `write` puts text on the terminal; `drawn`, if set, is told after each
  // change what would erase the line now ("" once it is erased).
  explicit ProgressLine(std::function<void(std::string_view)> write,
                        std::function<void(std::string_view)> drawn = {});
  // A line on standard error when it is a terminal, erased also when a fatal
  // signal ends the program; none otherwise.
  static std::unique_ptr<ProgressLine> ForTerminal();

  // `percent` of a file of `size` bytes has been read in `elapsed`. Draws
  // only for files over kMinSize, not before kInterval of reading and not
  // sooner than kInterval after the last drawing.
  void Show(std::uint64_t size, int percent, Clock::duration elapsed, Clock::time_point now);
  // Removes what is drawn; the cursor stays where the line was begun.
  void Erase();

 private:
  std::string EraseText() const;

  std::function<void(std::string_view)> write_;
  std::function<void(std::string_view)> drawn_;
  std::size_t drawn_length_ = 0;
  Clock::time_point last_drawn_;
};

}  // namespace zelvo
