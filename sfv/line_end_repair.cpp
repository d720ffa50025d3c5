#include "zelvo/line_end_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "zelvo/atomic_file.h"
#include "zelvo/file_error.h"
#include "zelvo/file_search.h"
#include "zelvo/posix_file.h"

namespace zelvo {
namespace {

using posix_file::ReadFull;
using posix_file::UniqueFd;
using posix_file::WriteAll;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

RepairResult Failed(int error) {
  return {RepairOutcome::kFailed, error};
}

// Copies `source` from its start to the new file `copy` with the line ends
// repaired, checking each block before it is written. False when a block is
// not SFV text. Throws FileError.
bool WriteRepairedCopy(int source, const std::string& path, int copy, const std::string& copy_path,
                       const std::function<void()>& between_blocks) {
  // RepairLineEnds has already read the first block through this descriptor; without the seek the
  // copy would lack it.
  if (::lseek(source, 0, SEEK_SET) != 0) throw FileError(errno, path);
  auto in = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
  // Twice the input size covers the worst case, a block made only of bare LFs.
  auto out = std::make_unique_for_overwrite<char[]>(2 * kRepairBlockSize);
  LineEndRepairer repairer;
  for (;;) {
    const std::size_t n = ReadFull(source, in.get(), kRepairBlockSize, path);
    if (n == 0) break;
    if (!IsSfvText(in.get(), n)) return false;
    WriteAll(copy, out.get(), repairer.Transform(in.get(), n, out.get()), copy_path);
    if (between_blocks) between_blocks();
  }
  // The data must be on disk before the rename, or a crash could leave the file's name on an
  // incomplete copy.
  if (::fsync(copy) != 0) throw FileError(errno, copy_path);
  return true;
}

// Whether `path` still names the file `read` describes, unchanged: same
// device and inode, same size and change time.
bool StillTheFileRead(const std::string& path, const struct stat& read) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == read.st_dev &&
         now.st_ino == read.st_ino && now.st_size == read.st_size &&
         now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec;
}

}  // namespace

bool HasBareLf(const char* block, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (block[i] == kLf && (i == 0 || block[i - 1] != kCr)) return true;
  }
  return false;
}

bool IsSfvText(const char* block, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20; as
    // unsigned they pass, so names in UTF-8 are accepted.
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c < 0x20 && c != '\t' && c != kCr && c != kLf && c != 0x1A) return false;
    if (c == 0x7F) return false;  // DEL, a control byte too
  }
  return true;
}

std::size_t LineEndRepairer::Transform(const char* in, std::size_t count, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = in[i];
    // "a\nb\r\n" becomes "a\r\nb\r\n", five bytes to six. As previous_ starts as '\0', an LF that
    // opens the file gets a CR as well.
    if (c == kLf && previous_ != kCr) out[written++] = kCr;
    out[written++] = c;
    previous_ = c;
  }
  return written;
}

RepairResult RepairLineEnds(const std::string& path, const std::function<void()>& between_blocks) {
  try {
    // A link is read as it stands, never rewritten: a release may point it
    // anywhere (a user's ~/.bashrc). O_NOFOLLOW holds if one is put in its
    // place between the look and the open.
    struct stat at_name {};
    if (::lstat(path.c_str(), &at_name) != 0) return Failed(errno);
    if (S_ISLNK(at_name.st_mode)) return {RepairOutcome::kNotWritable};
    UniqueFd source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (source.get() < 0) {
      if (errno == ELOOP) return {RepairOutcome::kNotWritable};
      return Failed(errno);
    }
    struct stat original {};
    if (::fstat(source.get(), &original) != 0) return Failed(errno);
    if (!S_ISREG(original.st_mode)) return {RepairOutcome::kNotWritable};
    {
      auto first = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
      const std::size_t n = ReadFull(source.get(), first.get(), kRepairBlockSize, path);
      if (between_blocks) between_blocks();
      if (!HasBareLf(first.get(), n)) return {};
      if (!IsSfvText(first.get(), n)) return {RepairOutcome::kNotSfvText};
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return {RepairOutcome::kNotWritable};
    }

    // The copy gets a name of its own, so that two windows repairing one
    // file never share (or remove) each other's copy.
    TemporaryFile copy = CreateTemporaryFile(SplitPath(path).directory, 0600, path);
    UniqueFd copy_fd(copy.fd);
    try {
      // Ownership can only be kept where the system allows it; the mode always.
      if (::fchown(copy_fd.get(), original.st_uid, original.st_gid) != 0) {
        // not ours to give away: the copy stays the caller's
      }
      if (::fchmod(copy_fd.get(), original.st_mode & 07777) != 0) throw FileError(errno, copy.path);
      if (!WriteRepairedCopy(source.get(), path, copy_fd.get(), copy.path, between_blocks)) {
        ::unlink(copy.path.c_str());
        return {RepairOutcome::kNotSfvText};
      }
      if (::close(copy_fd.Release()) != 0) throw FileError(errno, copy.path);
      // Another repair, or a writer, may have put a new file in place
      // meanwhile: that one is newer than the copy and stays.
      if (!StillTheFileRead(path, original)) {
        ::unlink(copy.path.c_str());
        return {RepairOutcome::kChanged};
      }
      if (::rename(copy.path.c_str(), path.c_str()) != 0) throw FileError(errno, path);
    } catch (...) {
      ::unlink(copy.path.c_str());
      throw;
    }
    return {RepairOutcome::kRepaired};
  } catch (const FileError& error) {
    return Failed(error.error_number());
  }
}

}  // namespace zelvo
