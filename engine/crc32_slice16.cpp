// Slicing-by-16: sixteen bytes per step through sixteen tables made at compile
// time. Table k holds the CRC contribution of a byte followed by k zero bytes.
#include <array>
#include <bit>
#include <cstring>

#include "crc32_kernels.h"
#include "crc32_table.h"

namespace zelvo::detail {
namespace {

using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr SliceTables MakeSliceTables() {
  SliceTables t{};
  t[0] = kCrc32Table;
  for (std::size_t k = 1; k < 16; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t prev = t[k - 1][i];
      t[k][i] = (prev >> 8) ^ kCrc32Table[prev & 0xFFu];
    }
  }
  return t;
}

alignas(64) constexpr SliceTables kTables = MakeSliceTables();

static_assert(kTables[1][1] == ((kCrc32Table[1] >> 8) ^ kCrc32Table[kCrc32Table[1] & 0xFFu]));

std::uint32_t LoadLittleEndian32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// The four bytes of `w` sit at positions `first`..`first + 3` of the 16-byte step.
// Paired xors keep the dependency chains short.
inline std::uint32_t Lookup4(std::uint32_t w, int first) {
  return (kTables[15 - first][w & 0xFFu] ^ kTables[14 - first][(w >> 8) & 0xFFu]) ^
         (kTables[13 - first][(w >> 16) & 0xFFu] ^ kTables[12 - first][w >> 24]);
}

}  // namespace

std::uint32_t Crc32Slice16(std::uint32_t crc, const unsigned char* data, std::size_t count) {
  while (count >= 16) {
    const std::uint32_t w0 = LoadLittleEndian32(data) ^ crc;
    const std::uint32_t w1 = LoadLittleEndian32(data + 4);
    const std::uint32_t w2 = LoadLittleEndian32(data + 8);
    const std::uint32_t w3 = LoadLittleEndian32(data + 12);
    // Only the first word depends on the register: the other twelve lookups
    // can run ahead of it.
    const std::uint32_t rest = Lookup4(w1, 4) ^ (Lookup4(w2, 8) ^ Lookup4(w3, 12));
    crc = Lookup4(w0, 0) ^ rest;
    data += 16;
    count -= 16;
  }
  for (; count > 0; --count) crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFFu];
  return crc;
}

}  // namespace zelvo::detail
