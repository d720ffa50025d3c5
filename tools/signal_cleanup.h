// Removes a temporary file when SIGINT, SIGTERM or SIGHUP ends the program,
// then lets the signal end it as it would have.
#pragma once

#include <string>

namespace zelvo::console {

class RemoveOnSignal {
 public:
  // Installs the handlers for `path`; one guard at a time.
  explicit RemoveOnSignal(const std::string& path);
  // Forgets the path and puts the earlier handlers back.
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;
};

}  // namespace zelvo::console
