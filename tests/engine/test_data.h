// Small helpers shared by the engine tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "crc32_kernels.h"

namespace zelvo::test {

inline std::vector<unsigned char> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  return bytes;
}

// The finished CRC-32 (preset and inverted) by the byte-wise reference.
inline std::uint32_t ReferenceCrc32(const std::vector<unsigned char>& bytes) {
  return detail::Crc32Bytewise(0xFFFFFFFFu, bytes.data(), bytes.size()) ^ 0xFFFFFFFFu;
}

}  // namespace zelvo::test
