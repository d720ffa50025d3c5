// Small POSIX file helpers shared by the format layer's readers and writers
// and the desktop modes. Every failure throws FileError with errno and the
// path, unless a helper says otherwise.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace zelvo::posix_file {

// Owns a file descriptor and closes it.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_;
};

// Opens for reading without blocking, so a FIFO in its place cannot hang the
// caller. A relative `path` is found in the open folder `folder`.
int OpenForReading(const std::string& path, int folder = AT_FDCWD);
// The same without throwing: -1, with errno set, when it cannot be opened.
int OpenForReadingOrNone(const std::string& path, int folder = AT_FDCWD);
// Creates a new file (O_EXCL, links not followed); returns -1 with errno set.
int CreateExclusive(const std::string& path, unsigned mode);
// Reads until `size` bytes are in or the file ends; returns the bytes read.
std::size_t ReadFull(int fd, char* buffer, std::size_t size, const std::string& path);
// Writes all `size` bytes.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& path);
// The file a chain of symbolic links at `path` ends in (the path itself when
// it is no link); the end may not exist yet. Throws FileError (ELOOP for a cycle).
std::string FollowLinks(const std::string& path);

// The size of a file, read from the file opened as OpenForReading opens it.
std::uint64_t OpenedFileSize(const std::string& path);

// What the directory entry of a file says (links followed).
struct FileStatus {
  std::uint64_t size = 0;
  std::time_t modified = 0;  // the last write
};
FileStatus StatusOf(const std::string& path);

// The size of a file; nullopt, without throwing, when it cannot be told.
std::optional<std::uint64_t> SizeIfKnown(const std::string& path);

// Makes `path` the current directory; false (errno set) when it cannot.
bool ChangeDirectory(const std::string& path);

}  // namespace zelvo::posix_file
