#include "signature_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace zelvo::signature {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSignedMessage = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureBegin = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kSignatureEnd = "-----END PGP SIGNATURE-----";
// Longer lines are no armor lines; only this much of each line is kept.
constexpr std::size_t kLineKept = 80;

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

namespace {

// `fd` (-1: its open failed, errno says why) as an open file when it is a
// regular file; else closed, and `error` says why.
OpenFile RegularOrClosed(int fd, std::string& error) {
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    errno = EINVAL;
    return {};
  }
  return OpenFile(fd, static_cast<std::int64_t>(info.st_size));
}

}  // namespace

OpenFile OpenRegularFile(const std::string& path, std::string& error, int folder) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  OpenFile file = RegularOrClosed(
      ::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), error);
  if (file.is_open()) {
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags >= 0) ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
  }
  return file;
}

OpenFile OpenListFile(const std::string& path, std::string& error, int folder, int list_fd) {
  if (list_fd < 0) return OpenRegularFile(path, error, folder);
  return RegularOrClosed(::fcntl(list_fd, F_DUPFD_CLOEXEC, 0), error);
}

bool ReadAt(const OpenFile& file, std::int64_t offset, std::size_t limit, std::string& bytes) {
  bytes.resize(limit);
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t got = ::pread(file.fd(), bytes.data() + done, limit - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

bool IsArmorLine(std::string_view line, std::string_view header) {
  if (!line.starts_with(header)) return false;
  return IsBlank(line.substr(header.size()));
}

std::optional<ByteRange> ClearSignedBlock(const OpenFile& file) {
  enum class Part { kBefore, kText, kSignature } part = Part::kBefore;
  ByteRange block;
  std::string line;  // the start of the current line, up to kLineKept bytes
  std::int64_t line_start = 0;
  std::string buffer;
  std::int64_t offset = 0;
  constexpr std::size_t kBlock = 64 * 1024;
  const std::int64_t size = file.size();  // read to the size at open, no further
  // Judges one whole line; false ends the scan.
  auto judge = [&](std::int64_t next_line) -> std::optional<bool> {
    std::string_view text = line;
    if (line_start == 0 && text.starts_with(kByteOrderMark)) text.remove_prefix(3);
    switch (part) {
      case Part::kBefore:
        if (IsBlank(text) && line.size() < kLineKept) return true;
        if (!IsArmorLine(text, kSignedMessage)) return false;
        block.begin = line_start + (line_start == 0 && line.starts_with(kByteOrderMark) ? 3 : 0);
        part = Part::kText;
        return true;
      case Part::kText:
        if (IsArmorLine(text, kSignatureBegin)) part = Part::kSignature;
        return true;
      case Part::kSignature:
        if (IsArmorLine(text, kSignatureEnd)) {
          block.end = next_line;
          return std::nullopt;  // found
        }
        return true;
    }
    return false;
  };
  while (offset < size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(kBlock, size - offset));
    if (!ReadAt(file, offset, want, buffer)) return std::nullopt;
    if (buffer.empty()) break;  // cut short: what was read is all there is
    std::size_t from = 0;
    while (from < buffer.size()) {
      const std::size_t newline = buffer.find('\n', from);
      const std::size_t stop = newline == std::string::npos ? buffer.size() : newline;
      if (line.size() < kLineKept) {
        line.append(buffer, from, std::min(stop - from, kLineKept - line.size()));
      }
      if (newline == std::string::npos) break;
      const std::int64_t next_line = offset + static_cast<std::int64_t>(newline) + 1;
      const std::optional<bool> go_on = judge(next_line);
      if (!go_on) return block;
      if (!*go_on) return std::nullopt;
      line.clear();
      line_start = next_line;
      from = newline + 1;
    }
    offset += static_cast<std::int64_t>(buffer.size());
  }
  if (!line.empty()) {  // a last line without a line end
    const std::optional<bool> go_on = judge(offset);
    if (!go_on) return block;
    if (!*go_on) return std::nullopt;
  }
  if (part == Part::kBefore) return std::nullopt;
  block.end = offset;  // no end line: GnuPG says what is wrong
  return block;
}

}  // namespace zelvo::signature
