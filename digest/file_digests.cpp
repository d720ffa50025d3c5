#include "zelvo/file_digests.h"

namespace zelvo {

std::uint32_t FileDigests(const std::string& path, const FileFacts& facts, DigestSet& digests,
                          ProgressTarget target, const FileCrcHooks& hooks, int folder) {
  FileCrcHooks seeing = hooks;
  seeing.see_block = [&digests](const unsigned char* data, std::size_t size) {
    digests.Update(data, size);
  };
  // The engine folds no CRC of its own: the set computes one when asked to.
  if (!ReadFileBlocks(path, facts, target, seeing, folder)) return kMissingFileCrc;
  digests.Finish();
  return digests.crc32();
}

}  // namespace zelvo
