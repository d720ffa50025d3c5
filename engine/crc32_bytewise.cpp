// Byte-at-a-time reference kernel over the constant table.
#include "crc32_kernels.h"
#include "crc32_table.h"

namespace zelvo::detail {

std::uint32_t Crc32Bytewise(std::uint32_t crc, const unsigned char* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ kCrc32Table[(crc ^ data[i]) & 0xFFu];
  return crc;
}

}  // namespace zelvo::detail
