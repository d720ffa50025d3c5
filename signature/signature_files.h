// Reading the files signatures are found in: regular files only (a FIFO
// named LIST.asc must not block the run), read through one descriptor.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::signature {

// An open regular file, closed with the handle.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::int64_t size() const { return size_; }  // at open

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Opens `path` for reading when it is a regular file (links followed);
// otherwise a closed handle and `error` says why. A relative `path` is found
// in the open folder `folder`.
OpenFile OpenRegularFile(const std::string& path, std::string& error, int folder = AT_FDCWD);

// The list a signature speaks for: the open descriptor `list_fd` when one is
// given (>= 0; a descriptor of its own is made, the caller's stays open), so
// that the bytes verified are the bytes its reader reads; else `path` opened
// as OpenRegularFile opens it.
OpenFile OpenListFile(const std::string& path, std::string& error, int folder, int list_fd);

// Up to `limit` bytes from `offset` of `file`; false on a read error.
bool ReadAt(const OpenFile& file, std::int64_t offset, std::size_t limit, std::string& bytes);

// How much of a file's start decides its form.
inline constexpr std::size_t kHeadSize = 4096;

// A part of a file: [begin, end).
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// The first clear-signed block of a list: from its "-----BEGIN PGP SIGNED
// MESSAGE-----" line (after a byte order mark and blank lines) through the
// line end of the first "-----END PGP SIGNATURE-----" after its signed text,
// or to the end of the file when that line is missing. Nothing when the list
// does not begin with the armor line, or cannot be read.
std::optional<ByteRange> ClearSignedBlock(const OpenFile& file);

// The armor line `line` (without its line end) is `header`, ignoring blanks,
// tabs and CRs after it.
bool IsArmorLine(std::string_view line, std::string_view header);

}  // namespace zelvo::signature
