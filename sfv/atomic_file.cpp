#include "zelvo/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "zelvo/file_error.h"
#include "zelvo/file_search.h"
#include "zelvo/posix_file.h"

namespace zelvo {
namespace {

constexpr int kNameAttempts = 100;

constexpr std::string_view kTempPrefix = ".zelvo-";
constexpr std::string_view kTempSuffix = ".part";
constexpr std::size_t kTempRandomLength = 8;
constexpr std::string_view kTempLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomSuffix(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, kTempLetters.size() - 1);
  std::string suffix(kTempRandomLength, ' ');
  for (char& c : suffix) c = kTempLetters[pick(random)];
  return suffix;
}

// Throws unless `path` (links followed) may be replaced by a new file: it does
// not exist, or it is a regular file this process may write.
void CheckReplaceable(const std::string& target, const std::string& path) {
  const std::string name = SplitPath(target).name;
  if (name.empty() || name == "." || name == "..") throw FileError(EISDIR, path);
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw FileError(errno, path);  // an over-long name, a file standing in as a folder, ...
  }
  if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, path);
  // A FIFO, device or socket is never ours to replace, whoever runs the program.
  if (!S_ISREG(st.st_mode)) throw FileError(EEXIST, path);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw FileError(errno, path);
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  const std::string_view random = name.substr(kTempPrefix.size(), kTempRandomLength);
  return random.find_first_not_of(kTempLetters) == std::string_view::npos;
}

TemporaryFile CreateTemporaryFile(const std::string& directory, unsigned mode,
                                  const std::string& for_path) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    TemporaryFile file;
    file.name = std::string(kTempPrefix) + RandomSuffix(random) + std::string(kTempSuffix);
    file.path = directory + file.name;
    file.fd = posix_file::CreateExclusive(file.path, mode);
    if (file.fd >= 0) return file;
    if (errno != EEXIST) break;
  }
  throw FileError(errno, for_path);
}

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
  // Everything that would stop the rename is found now, before any work.
  target_ = posix_file::FollowLinks(path_);
  CheckReplaceable(target_, path_);
  TemporaryFile file = CreateTemporaryFile(SplitPath(target_).directory, 0666, path_);
  fd_ = file.fd;
  temp_name_ = std::move(file.name);
  temp_path_ = std::move(file.path);
}

AtomicFileWriter::~AtomicFileWriter() {
  Abandon();
}

void AtomicFileWriter::Flush() {
  posix_file::WriteAll(fd_, buffer_.data(), buffer_.size(), path_);
  buffer_.clear();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(EBADF, path_);
  buffer_ += bytes;
  if (buffer_.size() >= kAtomicFileFlushSize) Flush();
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) throw FileError(EBADF, path_);
  try {
    Flush();
    // What stands at the name may have changed during the run.
    CheckReplaceable(target_, path_);
    struct stat older {};
    if (::stat(target_.c_str(), &older) == 0) {
      // Owner and group first: a change of owner clears set-id bits. Where
      // the process may not give the file away, it keeps at least the group.
      if (::fchown(fd_, older.st_uid, older.st_gid) != 0) {
        if (errno != EPERM) throw FileError(errno, path_);
        if (::fchown(fd_, static_cast<uid_t>(-1), older.st_gid) != 0 && errno != EPERM) {
          throw FileError(errno, path_);
        }
      }
      if (::fchmod(fd_, older.st_mode & 07777) != 0) throw FileError(errno, path_);
    }
    if (::fsync(fd_) != 0) throw FileError(errno, path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError(errno, path_);
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) throw FileError(errno, path_);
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
