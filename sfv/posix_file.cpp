/*
 * Thin wrappers over the POSIX file calls, shared by code that reads, writes and looks up files.
 * Most turn a failed call into a FileError carrying errno and the path; those that return a raw
 * descriptor, an optional or a bool leave the failure to the caller. The read and write loops
 * retry after EINTR and carry on after a partial transfer.
 */
#include "zelvo/posix_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zelvo/file_error.h"
#include "zelvo/file_search.h"

namespace zelvo::posix_file {
namespace {

constexpr int kMaxLinkDepth = 40;

}  // namespace

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Reset do nothing, rather than close a number the system may have given out
  // again.
  fd_ = -1;
}

int OpenForReadingOrNone(const std::string& path, int folder) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. On failure the
  // result is negative and errno tells why.
  return ::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

int OpenForReading(const std::string& path, int folder) {
  const int fd = OpenForReadingOrNone(path, folder);
  if (fd < 0) throw FileError(errno, path);
  return fd;
}

int CreateExclusive(const std::string& path, unsigned mode) {
  // O_EXCL makes an existing name, even a dangling link, an error instead of a file to overwrite.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Returns less than `size` only at the end of the input: a 10-byte file read with size 64 gives
// 10.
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

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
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

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;  // a new file, or a dangling link's target
      throw FileError(errno, path);
    }
    if (!S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n < 0) throw FileError(errno, path);
    // readlink cuts a long target without saying so, so a full buffer is taken as too long.
    if (static_cast<std::size_t>(n) == sizeof target) throw FileError(ENAMETOOLONG, path);
    const std::string link_target(target, static_cast<std::size_t>(n));
    current =
        link_target.starts_with('/') ? link_target : SplitPath(current).directory + link_target;
  }
  throw FileError(ELOOP, path);
}

std::uint64_t OpenedFileSize(const std::string& path) {
  const UniqueFd fd(OpenForReading(path));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FileError(errno, path);
  return static_cast<std::uint64_t>(st.st_size);
}

FileStatus StatusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw FileError(errno, path);
  return {static_cast<std::uint64_t>(st.st_size), st.st_mtime};
}

std::optional<std::uint64_t> SizeIfKnown(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// The working directory belongs to the whole process, so relative paths in every thread change
// their meaning.
bool ChangeDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

}  // namespace zelvo::posix_file
