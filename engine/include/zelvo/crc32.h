// The CRC-32 engine: the standard CRC-32 (reflected polynomial 0xEDB88320,
// preset all ones, result inverted) of a block and of a whole file.
#pragma once

#include <fcntl.h>
#include <cstddef>

#include <cstdint>
#include <functional>
#include <string>

#include "zelvo/file_error.h"

namespace zelvo {

class WorkPool;

// The block size every program reads files in.
inline constexpr std::size_t kFileBlockSize = 65536;

// Returned by FileCrc32 for a path that is not an existing regular file.
inline constexpr std::uint32_t kMissingFileCrc = 0xFFFFFFFFu;

// Folds `count` bytes of `block` into the register `crc`. Neither presets nor
// inverts: with count 0 it returns `crc` unchanged.
//
// The kernel is chosen once per process from the CPU: "vpclmul" (AVX-512F and
// VPCLMULQDQ), "pclmul" (SSE4.1 and PCLMULQDQ), "slice16" (any CPU) or the
// byte-wise "bytewise". The environment setting ZELVO_CRC_KERNEL=<name> caps
// the choice: the named kernel, or, when the CPU lacks it, the best one it has
// below it. Any other value is ignored. Every kernel gives the same result.
std::uint32_t Crc32Update(std::uint32_t crc, const void* block, std::size_t count);

// The CRC-32 of A followed by B, from the CRC-32 of A, that of B and the
// length of B, in O(log length_b) steps.
std::uint32_t Crc32Combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b);

// Where a file's progress goes: one of the desktop program's three bars, the
// progress hook alone (a caller with no bar, such as the console's read
// watcher), or nowhere. Values outside these drive nothing.
enum class ProgressTarget : int {
  kNone = 0,
  kCreateBar = 1,
  kCheckReleaseBar = 2,
  kCheckSingleBar = 3,
  kHookOnly = 5,
};

// True for the targets the engine calls set_progress for.
constexpr bool CallsProgressHook(ProgressTarget target) {
  switch (target) {
    case ProgressTarget::kCreateBar:
    case ProgressTarget::kCheckReleaseBar:
    case ProgressTarget::kCheckSingleBar:
    case ProgressTarget::kHookOnly:
      return true;
    default:
      return false;
  }
}

// What the desktop program supplies; the console tools pass none.
struct FileCrcHooks {
  // Sets the shown percentage for the target (only those CallsProgressHook accepts).
  std::function<void(ProgressTarget target, int percent)> set_progress;
  // Handles pending window events; called five times before and five times
  // after each block is folded.
  std::function<void()> pump_messages;
  // Sees the bytes of each block, in file order, as the block is folded, for
  // a caller that computes more from the same read (ReadFileBlocks hands it
  // the blocks with no CRC folded). A file read with it is read as one range
  // on the calling thread, whatever the pool.
  std::function<void(const unsigned char* data, std::size_t size)> see_block;
};

// Files from this size are split into ranges when a pool is given.
inline constexpr std::uint64_t kSplitFileFrom = std::uint64_t{16} << 20;
// The length of each range but the last (a whole number of blocks).
inline constexpr std::uint64_t kFileRangeSize = std::uint64_t{4} << 20;

// CRC-32 of the file's whole contents, read in 64 KiB blocks. Returns
// kMissingFileCrc, without opening anything, when `path` is not an existing
// regular file (after following links). A file that exists but cannot be
// opened or read throws FileError. The reads must yield exactly the size the
// file had when it was opened: one that ends early, or a file that goes on
// past it (it grew, or never ends, as some /proc files), throws
// FileError::ChangedWhileRead; the read stops one block past that size.
//
// With a pool that has workers, a file of kSplitFileFrom bytes or more is read
// in ranges on the pool's threads and on the calling thread at once.
// The hooks are still called on the calling thread only, block after block in
// file order, exactly as for a file read from start to end; a read error in
// any range is the file's error. A hook may throw: the other ranges stop and
// the exception leaves the call once no thread reads the file any more.
std::uint32_t FileCrc32(const std::string& path, WorkPool* pool = nullptr);
std::uint32_t FileCrc32(const std::string& path, ProgressTarget target, const FileCrcHooks& hooks,
                        WorkPool* pool = nullptr);

// What the existence test of a path found. A caller that has made the test
// (a resolver, a directory search) passes it on, so that the file is not
// looked at twice.
struct FileFacts {
  bool regular = false;    // an existing regular file, links followed
  std::uint64_t size = 0;  // its size when it was looked at
  std::int64_t mtime = 0;  // its last-write time (seconds since 1970)
};

// One stat of `path`. Not regular when nothing stands there or it cannot be
// looked at; `error` (may be null) gets the errno of a failed stat, else 0.
FileFacts LookAtFile(const std::string& path, int* error = nullptr);
// The same for `name` relative to the open folder `folder` (fstatat).
FileFacts LookAtFileAt(int folder, const std::string& name, int* error = nullptr);

// FileCrc32 with the existence test already made: `facts` decides it, and the
// size it holds is the one the progress counts against. A file that is gone
// by the time it is opened (ENOENT, ENOTDIR) yields kMissingFileCrc, and so
// does one that has become something other than a regular file. `folder`: the
// open folder `path` is relative to (AT_FDCWD: the working directory).
std::uint32_t FileCrc32(const std::string& path, const FileFacts& facts, WorkPool* pool = nullptr,
                        int folder = AT_FDCWD);
std::uint32_t FileCrc32(const std::string& path, const FileFacts& facts, ProgressTarget target,
                        const FileCrcHooks& hooks, WorkPool* pool = nullptr, int folder = AT_FDCWD);

// Reads the file as FileCrc32 does (`facts`: the existence test made), in
// file order on the calling thread, and hands each block to hooks.see_block
// without folding a CRC: for callers that compute what they need from the
// bytes. The progress and pump hooks run as for FileCrc32. False, with nothing
// or only part of the file seen, when the file is missing: not there, gone
// by the time it is opened, or no regular file any more while it was read.
bool ReadFileBlocks(const std::string& path, const FileFacts& facts, ProgressTarget target,
                    const FileCrcHooks& hooks, int folder = AT_FDCWD);

// True when `path` names an existing regular file (links followed). FIFOs,
// sockets, devices and directories do not count. A relative `path` is found
// in the open folder `folder`.
bool IsExistingFile(const std::string& path, int folder = AT_FDCWD);

// IsExistingFile for callers that must not mistake a failed test for a missing
// file: false only when nothing stands at the path (ENOENT, ENOTDIR) or what
// stands there is no regular file; a test that cannot decide (EACCES, EIO,
// ELOOP, ...) throws FileError.
bool IsExistingFileOrThrow(const std::string& path);

}  // namespace zelvo
