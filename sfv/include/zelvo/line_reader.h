// The one text-line reader every SFV reader uses: a CR ends a line (an LF
// right after it belongs to that line end), a byte 0x1A ends the file, a
// UTF-8 byte-order mark before the first line is skipped, and each reader
// keeps a limited number of characters per line.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Where the reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns 0 only at the end. Throws FileError.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Bytes held by the caller (fuzzers, tests, text already in memory).
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
};

// A file opened for reading. Opening never blocks (a FIFO gives no data);
// a directory or other unreadable file throws FileError on the first read.
// A regular file must yield exactly the size it had when it was opened: a
// read that ends early or goes past it (a file that never ends, as some /proc
// files) throws FileError::ChangedWhileRead, one byte past the size at most.
class FileByteSource : public ByteSource {
 public:
  // A relative `path` is opened in the open folder `folder`; `opened`, when
  // given (>= 0), is a descriptor of it opened already, which the source
  // takes over. Throws FileError.
  explicit FileByteSource(std::string path, int folder = AT_FDCWD, int opened = -1);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string path_;
  int fd_;
  std::optional<std::uint64_t> left_;  // a regular file's bytes still to come
};

inline constexpr std::size_t kNoLineLimit = std::numeric_limits<std::size_t>::max();

struct LineReaderOptions {
  // Characters kept per line; the rest up to the line end is dropped.
  std::size_t max_kept = kNoLineLimit;
  // When set, an LF that does not follow a CR ends a line too.
  bool bare_lf_ends_line = false;
  // When set, a UTF-8 byte-order mark at the very start is no part of the
  // first line (editors on other systems write one before the text).
  bool skip_byte_order_mark = true;
  // When not 0, Next() hands a longer line over in pieces of at most this many
  // bytes (line_continues() tells whether more of the line follows), so a line
  // of any length is copied in bounded memory.
  std::size_t max_piece = 0;
};

class LineReader {
 public:
  LineReader(ByteSource& source, LineReaderOptions options);

  // Reads the next line into `line` (without its line end). Returns false at
  // the end of the file (or at a byte 0x1A) when no byte of a further line is
  // left. Throws FileError when the source does.
  bool Next(std::string& line);
  // True when the last Next() returned a piece of a line that goes on.
  bool line_continues() const { return continues_; }
  // The bytes of the source used up so far: every line handed over and its
  // line end (not what is read ahead into the buffer).
  std::uint64_t bytes_consumed() const { return filled_ - (end_ - start_); }

 private:
  bool Fill();  // false at the end of the source
  void SkipByteOrderMark();

  static constexpr std::size_t kBufferSize = 65536;
  ByteSource& source_;
  LineReaderOptions options_;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::uint64_t filled_ = 0;  // bytes read from the source so far
  bool ended_ = false;
  bool at_start_ = true;
  bool continues_ = false;
};

}  // namespace zelvo
