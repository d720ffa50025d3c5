// The 256-entry CRC-32 table, made at compile time (identical in every program).
#pragma once

#include <array>
#include <cstdint>

namespace zelvo::detail {

inline constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ ((r & 1u) ? kCrc32Polynomial : 0u);
    table[i] = r;
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();

static_assert(kCrc32Table[0] == 0u);
static_assert(kCrc32Table[128] == 0xEDB88320u);
static_assert(kCrc32Table[255] == 0x2D02EF8Du);

}  // namespace zelvo::detail
