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
  // How often the adding thread, waiting for a file's result, looks again.
  virtual Clock::duration Interval() const { return kInterval; }
  // The adding thread waits for a result, or is between two blocks of a file
  // it reads itself: a window handles its events here. May throw to end the
  // run (the file read is then stopped).
  virtual void Waiting() {}
};

}  // namespace zelvo
