// A file's digests and its CRC-32 from one read: the engine reads the file in
// order and every block it folds is handed to the digests as well.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <string>

#include "zelvo/crc32.h"
#include "zelvo/digest.h"

namespace zelvo {

// Reads `path` once (`facts`: the existence test already made, as for
// FileCrc32), feeds every block to `digests` and finishes them. Returns the
// CRC-32 as FileCrc32 does: kMissingFileCrc, with `digests` left unfinished,
// when the file is not there or stopped being a regular file while it was read.
// The hooks' progress and pump run as for FileCrc32; their see_block is not
// used. Throws FileError as FileCrc32 does.
std::uint32_t FileDigests(const std::string& path, const FileFacts& facts, DigestSet& digests,
                          ProgressTarget target = ProgressTarget::kNone,
                          const FileCrcHooks& hooks = {}, int folder = AT_FDCWD);

}  // namespace zelvo
