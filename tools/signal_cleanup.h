// What the console tools undo when a fatal signal ends them: a temporary file
// is removed and a progress line on the terminal erased; then the signal ends
// the program as it would have.
#pragma once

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

}  // namespace zelvo::console
