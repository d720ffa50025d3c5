#include "stdin_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "zelvo/file_error.h"

namespace zelvo {
namespace {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A file without a name, readable and writable by its owner only.
int UnnamedFile() {
  const std::string folder = TemporaryFolder();
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without O_TMPFILE: a named file, unlinked at once.
  std::string name = folder + "/sfvverify-stdin-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

}  // namespace

StdinList::StdinList() {
  fd_ = UnnamedFile();
  if (fd_ < 0) throw FileError(errno, TemporaryFolder());
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd_);
      throw FileError(error, "-");
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(fd_, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        const int error = put < 0 ? errno : ENOSPC;
        ::close(fd_);
        throw FileError(error, TemporaryFolder());
      }
      done += put;
    }
  }
  // Opened afresh through the descriptor, from the start of the copy.
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

StdinList::~StdinList() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zelvo
