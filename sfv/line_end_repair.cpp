/*
 * Gives bare LFs a CR by writing a repaired copy beside the file and renaming it over the
 * original. RepairLineEnds decides from the first block whether there is anything to do, then
 * WriteRepairedCopy reads the file again from the start, passing each block through IsSfvText and
 * LineEndRepairer. The original is only ever read, so until the rename succeeds any way out leaves
 * it as it was.
 */
#include "zelvo/line_end_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "zelvo/file_error.h"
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
    // A link is repaired where it ends, so it stays a link.
    const std::string target = posix_file::FollowLinks(path);
    UniqueFd source(posix_file::OpenForReading(target));
    {
      auto first = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
      const std::size_t n = ReadFull(source.get(), first.get(), kRepairBlockSize, target);
      if (between_blocks) between_blocks();
      // Only the first block decides: a file whose first bare LF comes after 32000 bytes is left
      // as it is.
      if (!HasBareLf(first.get(), n)) return {};
      if (!IsSfvText(first.get(), n)) return {RepairOutcome::kNotSfvText};
    }
    struct stat original {};
    if (::fstat(source.get(), &original) != 0) return Failed(errno);
    // The rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (!S_ISREG(original.st_mode) ||
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return {RepairOutcome::kNotWritable};
    }

    // The copy lies in the target's own folder because rename cannot cross file systems.
    const std::string copy_path = target + ".tmp";
    if (::unlink(copy_path.c_str()) != 0 && errno != ENOENT) return Failed(errno);
    // Mode 0600 keeps the copy closed to other users until fchmod below gives it the original's
    // bits.
    UniqueFd copy(posix_file::CreateExclusive(copy_path, 0600));
    if (copy.get() < 0) return Failed(errno);
    try {
      // Ownership can only be kept where the system allows it; the mode always.
      if (::fchown(copy.get(), original.st_uid, original.st_gid) != 0) {
        // not ours to give away: the copy stays the caller's
      }
      // This follows fchown because a change of owner can clear the set-user-ID and set-group-ID
      // bits.
      if (::fchmod(copy.get(), original.st_mode & 07777) != 0) throw FileError(errno, copy_path);
      if (!WriteRepairedCopy(source.get(), target, copy.get(), copy_path, between_blocks)) {
        ::unlink(copy_path.c_str());
        return {RepairOutcome::kNotSfvText};
      }
      // Release comes first so that the UniqueFd does not close the descriptor again; close is
      // checked because some file systems report a write error only here.
      if (::close(copy.Release()) != 0) throw FileError(errno, copy_path);
      if (::rename(copy_path.c_str(), target.c_str()) != 0) throw FileError(errno, target);
    } catch (...) {
      ::unlink(copy_path.c_str());
      // A FileError becomes kFailed in the outer handler; anything else, such as what
      // between_blocks throws, goes on to the caller.
      throw;
    }
    return {RepairOutcome::kRepaired};
  } catch (const FileError& error) {
    return Failed(error.error_number());
  }
}

}  // namespace zelvo
