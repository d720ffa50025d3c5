// A file's digests, and its CRC-32 when asked for, from one read: the engine
// reads the file in order and hands every block to the digests.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <string>

#include "zelvo/crc32.h"
#include "zelvo/digest.h"

namespace zelvo {

// Reads `path` once (`facts`: the existence test already made, as for
// FileCrc32), feeds every block to `digests` and finishes them. Returns their
// CRC-32 (`digests` made with it; 0 otherwise). A file that is not there, or
// stopped being a regular file while it was read, leaves `digests`
// unfinished (kMissingFileCrc is returned): finished() tells the two apart.
// The hooks' progress and pump run as for FileCrc32; their see_block is not
// used. Throws FileError as FileCrc32 does.
std::uint32_t FileDigests(const std::string& path, const FileFacts& facts, DigestSet& digests,
                          ProgressTarget target = ProgressTarget::kNone,
                          const FileCrcHooks& hooks = {}, int folder = AT_FDCWD);

}  // namespace zelvo
