/*
 * Buffers output for an open descriptor and writes it out once enough has gathered. Errors may
 * therefore surface only at a later Write or Flush, and the destructor swallows them, so a caller
 * that must know calls Flush first.
 */
#include "zelvo/stream_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "zelvo/atomic_file.h"
#include "zelvo/file_error.h"
#include "zelvo/posix_file.h"

namespace zelvo {

StreamWriter::StreamWriter(int fd, bool owned, std::string shown)
    : fd_(fd), owned_(owned), shown_(std::move(shown)) {}

StreamWriter::~StreamWriter() {
  try {
    Flush();
  } catch (const FileError&) {
    // The failure that ends the run is the one reported.
  }
  if (owned_) ::close(fd_);
}

void StreamWriter::Write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kAtomicFileFlushSize) Flush();
}

void StreamWriter::Flush() {
  std::string pending;
  pending.swap(buffer_);  // a failed write is not tried again
  posix_file::WriteAll(fd_, pending.data(), pending.size(), shown_);
}

int OpenStreamForWriting(const std::string& path) {
  // O_NONBLOCK makes a FIFO without a reader fail at once instead of hanging. It is cleared below
  // so that later writes wait rather than fail with EAGAIN.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(errno, path);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    throw FileError(error, path);
  }
  return fd;
}

}  // namespace zelvo
