// The CRC-32 engine: the standard CRC-32 (reflected polynomial 0xEDB88320,
// preset all ones, result inverted) of a block and of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "zelvo/file_error.h"

namespace zelvo {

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

// Which progress bar of the desktop program a file's progress drives
// (1 = create, 2 = check release, 3 = check single; others drive none).
using ProgressTarget = int;

// What the desktop program supplies; the console tools pass none.
struct FileCrcHooks {
  // Sets the shown percentage of the bar named by the target (1..3 only).
  std::function<void(ProgressTarget target, int percent)> set_progress;
  // Handles pending window events; called five times before and five times
  // after each block is folded.
  std::function<void()> pump_messages;
};

// CRC-32 of the file's whole contents, read in 64 KiB blocks until a read
// returns 0 bytes. Returns kMissingFileCrc, without opening anything, when
// `path` is not an existing regular file (after following links). A file that
// exists but cannot be opened or read throws FileError.
std::uint32_t FileCrc32(const std::string& path);
std::uint32_t FileCrc32(const std::string& path, ProgressTarget target, const FileCrcHooks& hooks);

// True when `path` names an existing regular file (links followed). FIFOs,
// sockets, devices and directories do not count.
bool IsExistingFile(const std::string& path);

// IsExistingFile for callers that must not mistake a failed test for a missing
// file: false only when nothing stands at the path (ENOENT, ENOTDIR) or what
// stands there is no regular file; a test that cannot decide (EACCES, EIO,
// ELOOP, ...) throws FileError.
bool IsExistingFileOrThrow(const std::string& path);

}  // namespace zelvo
