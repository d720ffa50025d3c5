// FileCrc32: one routine for both variants; the desktop program passes hooks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>

#include "zelvo/crc32.h"

namespace zelvo {
namespace {

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

void PumpFiveTimes(const FileCrcHooks* hooks) {
  if (hooks == nullptr || !hooks->pump_messages) return;
  for (int i = 0; i < 5; ++i) hooks->pump_messages();
}

// Percentage of the file read, rounded half to even (12.5 -> 12, 37.5 -> 38).
int ProgressPercent(long long bytes_read, long long file_size) {
  if (file_size <= 0) return 100;  // an empty file is read completely by its one read
  return static_cast<int>(
      std::nearbyint(static_cast<double>(bytes_read) / static_cast<double>(file_size) * 100.0));
}

std::uint32_t FileCrc32Impl(const std::string& path, ProgressTarget target,
                            const FileCrcHooks* hooks) {
  if (!IsExistingFile(path)) return kMissingFileCrc;
  // O_NONBLOCK: if the path was swapped for a FIFO after the test, open must not hang.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(errno, path);
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError(errno, path);
  if (!S_ISREG(st.st_mode)) return kMissingFileCrc;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  const bool shows_progress = hooks != nullptr && hooks->set_progress && target >= 1 && target <= 3;
  const long long file_size = st.st_size;
  auto block = std::make_unique<unsigned char[]>(kFileBlockSize);
  std::uint32_t crc = 0xFFFFFFFFu;
  long long bytes_read = 0;
  for (;;) {
    ssize_t n = ::read(fd, block.get(), kFileBlockSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, path);
    }
    PumpFiveTimes(hooks);
    crc = Crc32Update(crc, block.get(), static_cast<std::size_t>(n));
    bytes_read += n;
    if (shows_progress) hooks->set_progress(target, ProgressPercent(bytes_read, file_size));
    PumpFiveTimes(hooks);
    if (n == 0) break;
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExistingFileOrThrow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw FileError(errno, path);
}

std::uint32_t FileCrc32(const std::string& path) {
  return FileCrc32Impl(path, 0, nullptr);
}

std::uint32_t FileCrc32(const std::string& path, ProgressTarget target, const FileCrcHooks& hooks) {
  return FileCrc32Impl(path, target, &hooks);
}

}  // namespace zelvo
