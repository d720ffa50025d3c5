#include "zelvo/line_end_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "zelvo/file_error.h"

namespace zelvo {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Reads until `size` bytes are in or the file ends.
std::size_t ReadFull(int fd, char* buffer, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, path);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteFull(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int OpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(errno, path);
  return fd;
}

// Copies `source` to the new file `copy` with the line ends repaired.
void WriteRepairedCopy(int source, const std::string& path, int copy,
                       const std::string& copy_path) {
  auto in = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
  auto out = std::make_unique_for_overwrite<char[]>(2 * kRepairBlockSize);
  LineEndRepairer repairer;
  for (;;) {
    const std::size_t n = ReadFull(source, in.get(), kRepairBlockSize, path);
    if (n == 0) break;
    WriteFull(copy, out.get(), repairer.Transform(in.get(), n, out.get()), copy_path);
  }
  if (::fsync(copy) != 0) throw FileError(errno, copy_path);
}

}  // namespace

bool HasBareLf(const char* block, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (block[i] == kLf && (i == 0 || block[i - 1] != kCr)) return true;
  }
  return false;
}

std::size_t LineEndRepairer::Transform(const char* in, std::size_t count, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = in[i];
    if (c == kLf && previous_ != kCr) out[written++] = kCr;
    out[written++] = c;
    previous_ = c;
  }
  return written;
}

void RepairLineEnds(const std::string& path) {
  struct stat original {};
  {
    Fd source(OpenForReading(path));
    auto first = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
    const std::size_t n = ReadFull(source.get(), first.get(), kRepairBlockSize, path);
    if (!HasBareLf(first.get(), n)) return;
    if (::fstat(source.get(), &original) != 0) throw FileError(errno, path);
  }
  if (!S_ISREG(original.st_mode) || ::access(path.c_str(), W_OK) != 0) return;

  const std::string copy_path = path + ".tmp";
  if (::unlink(copy_path.c_str()) != 0 && errno != ENOENT) throw FileError(errno, copy_path);
  Fd copy(::open(copy_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (copy.get() < 0) throw FileError(errno, copy_path);
  try {
    Fd source(OpenForReading(path));
    // Ownership can only be kept where the system allows it; the mode always.
    if (::fchown(copy.get(), original.st_uid, original.st_gid) != 0) {
      // not ours to give away: the copy stays the caller's
    }
    if (::fchmod(copy.get(), original.st_mode & 07777) != 0) throw FileError(errno, copy_path);
    WriteRepairedCopy(source.get(), path, copy.get(), copy_path);
    if (::close(copy.Release()) != 0) throw FileError(errno, copy_path);
    if (::rename(copy_path.c_str(), path.c_str()) != 0) throw FileError(errno, path);
  } catch (...) {
    ::unlink(copy_path.c_str());
    throw;
  }
}

}  // namespace zelvo
