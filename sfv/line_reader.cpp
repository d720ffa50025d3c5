/*
 * Turns a stream of bytes into lines without loading the whole input. Next() scans a fixed buffer
 * for a line end and calls Fill() when the buffer runs dry, which in turn pulls from a ByteSource,
 * either memory or a file descriptor. A Read() that returns 0 means the end for good, so Fill()
 * then stops asking.
 */
#include "zelvo/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "zelvo/file_error.h"
#include "zelvo/posix_file.h"

namespace zelvo {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::size_t MemoryByteSource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

// `path_` is declared before `fd_`, so it already holds the name when the open uses it. For
// anything but a regular file `left_` stays empty and no size is enforced.
FileByteSource::FileByteSource(std::string path, int folder, int opened)
    : path_(std::move(path)),
      fd_(opened >= 0 ? opened : posix_file::OpenForReading(path_, folder)) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) left_ = static_cast<std::uint64_t>(st.st_size);
}

FileByteSource::~FileByteSource() {
  ::close(fd_);
}

std::size_t FileByteSource::Read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  // A regular file is asked for one byte past its end at most, which must not come.
  const std::size_t want =
      left_ ? static_cast<std::size_t>(std::min<std::uint64_t>(size, *left_ + 1)) : size;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, want);
    if (n >= 0) {
      const auto got = static_cast<std::size_t>(n);
      if (left_) {
        if (got > *left_ || (got == 0 && *left_ != 0)) throw FileError::ChangedWhileRead(path_);
        *left_ -= got;
      }
      return got;
    }
    if (errno == EAGAIN) return 0;  // a FIFO without data: nothing to read
    if (errno != EINTR) throw FileError(errno, path_);
  }
}

LineReader::LineReader(ByteSource& source, LineReaderOptions options)
    : source_(source),
      options_(options),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

// Overwrites the buffer from its start, so call it only when `start_ == end_`.
bool LineReader::Fill() {
  if (ended_) return false;
  start_ = 0;
  end_ = source_.Read(buffer_.get(), kBufferSize);
  filled_ += end_;
  if (end_ == 0) ended_ = true;
  return end_ != 0;
}

// Input shorter than the mark, or not starting with it, stays in the buffer as text of the first
// line.
void LineReader::SkipByteOrderMark() {
  // The mark may arrive in pieces (a pipe, a short read): gather its length.
  while (end_ < kByteOrderMark.size()) {
    const std::size_t n = source_.Read(buffer_.get() + end_, kBufferSize - end_);
    if (n == 0) break;
    end_ += n;
    filled_ += n;
  }
  if (std::string_view(buffer_.get(), end_).starts_with(kByteOrderMark)) {
    start_ = kByteOrderMark.size();
  }
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (at_start_) {
    at_start_ = false;
    if (options_.skip_byte_order_mark) SkipByteOrderMark();
  }
  bool any_byte = continues_;  // a line handed over in pieces has begun already
  continues_ = false;
  std::size_t piece_left = options_.max_piece == 0 ? kNoLineLimit : options_.max_piece;
  for (;;) {
    // A last line without a line end still counts, as `any_byte` is set.
    if (start_ == end_ && !Fill()) return any_byte;
    // Tested after the refill, so a piece is marked as continuing only if bytes remain. With
    // `max_piece` 4, "abcd\r\n" gives "abcd", then an empty final piece.
    if (piece_left == 0) {
      continues_ = true;
      return true;
    }
    const char* data = buffer_.get();
    std::size_t i = start_;
    const std::size_t stop = end_ - start_ > piece_left ? start_ + piece_left : end_;
    while (i < stop) {
      const char c = data[i];
      if (c == kCr || c == kEndOfFile || (c == kLf && options_.bare_lf_ends_line)) break;
      ++i;
    }
    // Bytes past `max_kept` are still scanned, or the rest of a long line would come back as a new
    // one.
    if (line.size() < options_.max_kept) {
      line.append(data + start_, std::min(i - start_, options_.max_kept - line.size()));
    }
    if (i > start_) any_byte = true;
    if (piece_left != kNoLineLimit) piece_left -= i - start_;
    start_ = i;
    if (i == stop) continue;

    const char c = data[i];
    if (c == kEndOfFile) {
      ended_ = true;
      start_ = end_ = 0;
      return any_byte;
    }
    ++start_;
    if (c == kCr) {
      // An LF right after the CR belongs to this line end, even across a refill.
      if (start_ == end_) Fill();
      if (start_ < end_ && buffer_[start_] == kLf) ++start_;
    }
    return true;
  }
}

}  // namespace zelvo
