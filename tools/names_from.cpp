/*
 * Splits a stream of bytes into names block by block; a name cut by a block's end is carried in
 * `name` to the next read.
 */
#include "names_from.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "zelvo/file_error.h"

namespace zelvo {

std::vector<std::string> ReadNames(const std::string& source, char end) {
  const bool standard_input = source == "-";
  const int fd =
      standard_input ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw FileError(errno, source);
  const std::string shown = standard_input ? "standard input" : source;
  std::vector<std::string> names;
  std::string name;
  char block[65536];
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (block[i] != end) {
        name += block[i];
      } else if (!name.empty()) {
        names.push_back(std::move(name));
        // The move leaves `name` with an unspecified value, so it must be emptied before the next
        // name grows in it.
        name.clear();
      }
    }
  }
  // Closing comes before the throw so the descriptor is not leaked; `error` already holds the
  // read's errno, which close could change.
  if (!standard_input) ::close(fd);
  if (error != 0) throw FileError(error, shown);
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

}  // namespace zelvo
