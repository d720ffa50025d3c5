#include "zelvo/file_digests.h"

namespace zelvo {

std::uint32_t FileDigests(const std::string& path, const FileFacts& facts, DigestSet& digests,
                          ProgressTarget target, const FileCrcHooks& hooks, int folder) {
  FileCrcHooks seeing = hooks;
  seeing.see_block = [&digests](const unsigned char* data, std::size_t size) {
    digests.Update(data, size);
  };
  const std::uint32_t crc = FileCrc32(path, facts, target, seeing, nullptr, folder);
  // A file that is gone, or was swapped for something else, leaves the
  // digests unfinished: the caller tells it from a file whose CRC is FFFFFFFF.
  if (crc == kMissingFileCrc && !LookAtFileAt(folder, path).regular) return crc;
  digests.Finish();
  return crc;
}

}  // namespace zelvo
