// Where the check core shows how far the read of a file has come: the
// console's progress line, or nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace zelvo {

class ReadProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // How often a file being read is looked at again.
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);

  virtual ~ReadProgress() = default;
  // `percent` of a file of `size` bytes has been read in `elapsed`.
  virtual void Show(std::uint64_t size, int percent, Clock::duration elapsed,
                    Clock::time_point now) = 0;
  // Removes what is shown.
  virtual void Erase() = 0;
};

}  // namespace zelvo
