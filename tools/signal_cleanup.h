// What the console tools undo when a fatal signal ends them: a temporary file
// is removed and a progress line on the terminal erased; then the signal ends
// the program as it would have.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo::console {

// Removes `path` on a fatal signal while the guard lives; one guard at a time.
class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::string& path);
  // Forgets the path.
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;
};

// Writes `text` (at most 256 bytes; longer is cut) to standard error on a fatal
// signal, in place of what was set before; empty: nothing.
void EraseOnSignal(std::string_view text);

// Writes `buffer`'s first `*length` bytes to standard output on a fatal signal
// (after the other undoing): lines printed but not yet written.
void WriteOnSignal(const char* buffer, const std::atomic<std::size_t>* length);

}  // namespace zelvo::console
