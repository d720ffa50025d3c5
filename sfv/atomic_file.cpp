#include "zelvo/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "posix_file.h"
#include "zelvo/file_error.h"
#include "zelvo/file_search.h"

namespace zelvo {
namespace {

constexpr std::size_t kFlushSize = 16384;
constexpr int kNameAttempts = 100;

std::string RandomSuffix(std::mt19937& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string suffix(8, ' ');
  for (char& c : suffix) c = kLetters[pick(random)];
  return suffix;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
  // A folder of that name could never be replaced: say so before any work.
  struct stat existing {};
  if (::stat(path_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    throw FileError(EISDIR, path_);
  }
  const std::string directory = SplitPath(path_).directory;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp_name_ = ".zelvo-" + RandomSuffix(random) + ".part";
    temp_path_ = directory + temp_name_;
    fd_ = posix_file::CreateExclusive(temp_path_, 0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  throw FileError(errno, path_);
}

AtomicFileWriter::~AtomicFileWriter() {
  Abandon();
}

void AtomicFileWriter::Flush() {
  posix_file::WriteAll(fd_, buffer_.data(), buffer_.size(), path_);
  buffer_.clear();
}

void AtomicFileWriter::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(EBADF, path_);
  buffer_ += bytes;
  if (buffer_.size() >= kFlushSize) Flush();
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw FileError(EBADF, path_);
  try {
    Flush();
    struct stat older {};
    if (::stat(path_.c_str(), &older) == 0 && S_ISREG(older.st_mode) &&
        ::fchmod(fd_, older.st_mode & 07777) != 0) {
      throw FileError(errno, path_);
    }
    if (::fsync(fd_) != 0) throw FileError(errno, path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError(errno, path_);
    if (::rename(temp_path_.c_str(), path_.c_str()) != 0) throw FileError(errno, path_);
    temp_path_.clear();
  } catch (...) {
    Abandon();
    throw;
  }
}

void AtomicFileWriter::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace zelvo
