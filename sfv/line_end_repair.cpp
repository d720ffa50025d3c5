#include "zelvo/line_end_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "posix_file.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

using posix_file::OpenForReading;
using posix_file::ReadFull;
using posix_file::UniqueFd;
using posix_file::WriteAll;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Copies `source` to the new file `copy` with the line ends repaired.
void WriteRepairedCopy(int source, const std::string& path, int copy,
                       const std::string& copy_path) {
  auto in = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
  auto out = std::make_unique_for_overwrite<char[]>(2 * kRepairBlockSize);
  LineEndRepairer repairer;
  for (;;) {
    const std::size_t n = ReadFull(source, in.get(), kRepairBlockSize, path);
    if (n == 0) break;
    WriteAll(copy, out.get(), repairer.Transform(in.get(), n, out.get()), copy_path);
  }
  if (::fsync(copy) != 0) throw FileError(errno, copy_path);
}

}  // namespace

bool HasBareLf(const char* block, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (block[i] == kLf && (i == 0 || block[i - 1] != kCr)) return true;
  }
  return false;
}

std::size_t LineEndRepairer::Transform(const char* in, std::size_t count, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = in[i];
    if (c == kLf && previous_ != kCr) out[written++] = kCr;
    out[written++] = c;
    previous_ = c;
  }
  return written;
}

void RepairLineEnds(const std::string& path) {
  struct stat original {};
  {
    UniqueFd source(OpenForReading(path));
    auto first = std::make_unique_for_overwrite<char[]>(kRepairBlockSize);
    const std::size_t n = ReadFull(source.get(), first.get(), kRepairBlockSize, path);
    if (!HasBareLf(first.get(), n)) return;
    if (::fstat(source.get(), &original) != 0) throw FileError(errno, path);
  }
  if (!S_ISREG(original.st_mode) || ::access(path.c_str(), W_OK) != 0) return;

  const std::string copy_path = path + ".tmp";
  if (::unlink(copy_path.c_str()) != 0 && errno != ENOENT) throw FileError(errno, copy_path);
  UniqueFd copy(posix_file::CreateExclusive(copy_path, 0600));
  if (copy.get() < 0) throw FileError(errno, copy_path);
  try {
    UniqueFd source(OpenForReading(path));
    // Ownership can only be kept where the system allows it; the mode always.
    if (::fchown(copy.get(), original.st_uid, original.st_gid) != 0) {
      // not ours to give away: the copy stays the caller's
    }
    if (::fchmod(copy.get(), original.st_mode & 07777) != 0) throw FileError(errno, copy_path);
    WriteRepairedCopy(source.get(), path, copy.get(), copy_path);
    if (::close(copy.Release()) != 0) throw FileError(errno, copy_path);
    if (::rename(copy_path.c_str(), path.c_str()) != 0) throw FileError(errno, path);
  } catch (...) {
    ::unlink(copy_path.c_str());
    throw;
  }
}

}  // namespace zelvo
