// Constants of the carry-less-multiply kernels, derived here at compile time.
//
// Bit-reflected CRC-32: a 128-bit chunk loaded little-endian holds the message
// polynomial reversed (bit 0 of the first byte is the highest power). A
// carry-less product of two reversed operands is the reversed product shifted
// down one bit, so each multiplier is stored as a reversed 33-bit value:
// FoldConstant(n) = reverse32(x^n mod P) << 1.
//
// Folding a chunk X = H*x^64 + L forward by D bits uses
//   H * (x^(D+32) mod P)  and  L * (x^(D-32) mod P)
// (the products carry an extra x^32 from the 33-bit form), so a fold by D bits
// needs the pair FoldConstant(D + 32), FoldConstant(D - 32).
//
// consteval: these must never become run-time code, because the kernels that
// include this header are compiled with instruction sets the CPU may lack.
#pragma once

#include <cstdint>

#include "crc32_table.h"

namespace zelvo::detail::fold {

// x^n mod P, bit-reflected into 32 bits (bit 31 is x^0, bit 0 is x^31).
consteval std::uint32_t ReflectedXPowModP(unsigned n) {
  std::uint32_t r = 0x80000000u;  // x^0
  for (unsigned i = 0; i < n; ++i) r = (r & 1u) ? (r >> 1) ^ kCrc32Polynomial : r >> 1;
  return r;
}

consteval std::uint64_t FoldConstant(unsigned n) {
  return static_cast<std::uint64_t>(ReflectedXPowModP(n)) << 1;
}

consteval std::uint64_t Reverse33(std::uint64_t v) {
  std::uint64_t r = 0;
  for (int i = 0; i < 33; ++i) r |= ((v >> i) & 1u) << (32 - i);
  return r;
}

// P with its x^32 term, in normal (unreflected) bit order.
inline constexpr std::uint64_t kNormalPolynomial = 0x104C11DB7u;

// Barrett quotient floor(x^64 / P), reflected into 33 bits.
consteval std::uint64_t BarrettMu() {
  std::uint64_t remainder = 0;
  std::uint64_t quotient = 0;
  for (int power = 64; power >= 0; --power) {  // long division of x^64, one dividend bit at a time
    remainder = (remainder << 1) | (power == 64 ? 1u : 0u);
    if ((remainder >> 32) & 1u) {
      remainder ^= kNormalPolynomial;
      quotient |= std::uint64_t{1} << power;
    }
  }
  return Reverse33(quotient);
}

// P reflected into 33 bits.
inline constexpr std::uint64_t kReflectedPolynomial33 = Reverse33(kNormalPolynomial);
static_assert(kReflectedPolynomial33 == ((std::uint64_t{kCrc32Polynomial} << 1) | 1u));

inline constexpr std::uint64_t kMu = BarrettMu();

// Fold pairs: {for the low (earlier, higher-power) half, for the high half}.
struct Pair {
  std::uint64_t lo;
  std::uint64_t hi;
};
consteval Pair FoldBy(unsigned bits) {
  return {FoldConstant(bits + 32), FoldConstant(bits - 32)};
}

inline constexpr Pair kFold128 = FoldBy(128);    // 16 bytes: one xmm
inline constexpr Pair kFold256 = FoldBy(256);    // 32 bytes
inline constexpr Pair kFold384 = FoldBy(384);    // 48 bytes
inline constexpr Pair kFold512 = FoldBy(512);    // 64 bytes: four xmm, or one zmm
inline constexpr Pair kFold1024 = FoldBy(1024);  // 128 bytes
inline constexpr Pair kFold1536 = FoldBy(1536);  // 192 bytes
inline constexpr Pair kFold2048 = FoldBy(2048);  // 256 bytes: four zmm

// Final reduction of 128 bits to the 32-bit register.
inline constexpr std::uint64_t kReduce128To64 = FoldConstant(96);
inline constexpr std::uint64_t kReduce64To32 = FoldConstant(64);

}  // namespace zelvo::detail::fold
