// 128-bit folding steps shared by the carry-less-multiply kernels.
//
// Everything here has internal linkage on purpose: each kernel's translation
// unit is compiled with its own instruction-set flags, and a shared inline
// definition could let the linker pick the AVX-512 build of a helper for the
// SSE kernel. For the same reason these files include no library code that
// could be instantiated with the wider flags.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "crc32_fold_constants.h"

namespace zelvo::detail {
namespace {

inline __m128i PairVector(fold::Pair p) {
  return _mm_set_epi64x(static_cast<long long>(p.hi), static_cast<long long>(p.lo));
}

inline __m128i Load128(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x moved forward by the distance its constant pair `k` stands for.
inline __m128i FoldProducts(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(FoldProducts(x, k), next);
}

// The CRC register of the 16 bytes in x (initial register 0): x*x^32 mod P.
inline std::uint32_t Reduce128(__m128i x) {
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  // 128 -> 96 bits: the first eight bytes times x^96 mod P, onto the last eight.
  const __m128i k96 = _mm_set_epi64x(0, static_cast<long long>(fold::kReduce128To64));
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k96, 0x00));
  // 96 -> 64 bits: the first four bytes times x^64 mod P, onto the other eight.
  const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(fold::kReduce64To32));
  x = _mm_xor_si128(_mm_srli_si128(x, 4),
                    _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00));
  // 64 -> 32 bits, Barrett: q = floor(high * mu / x^32); remainder = low + q * P.
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(fold::kMu),
                                         static_cast<long long>(fold::kReflectedPolynomial33));
  __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10), mask32);
  x = _mm_xor_si128(x, _mm_clmulepi64_si128(q, barrett, 0x00));
  return static_cast<std::uint32_t>(_mm_extract_epi32(x, 1));
}

}  // namespace
}  // namespace zelvo::detail
