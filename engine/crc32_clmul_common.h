// 128-bit folding steps shared by the carry-less-multiply kernels.
//
// Everything here has internal linkage on purpose: each kernel's translation
// unit is compiled with its own instruction-set flags, and a shared inline
// definition could let the linker pick the AVX-512 build of a helper for the
// SSE kernel. For the same reason these files include no library code that
// could be instantiated with the wider flags.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "crc32_fold_constants.h"
#include "crc32_kernels.h"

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

// Both kernels fold with four accumulators of one vector width, as zlib-ng
// writes its widths from one template. `W` gives the width: Vector, kBytes,
// Load(p), Fold(x, k, next) (x moved forward by k's distance, next added) and
// WithRegister(x, crc) (the CRC register xor-ed into the first four bytes).

// The first four vectors of the message, the register entering with the first.
template <typename W>
inline void LoadFour(typename W::Vector (&x)[4], std::uint32_t crc, const unsigned char*& data,
                     std::size_t& count) {
  x[0] = W::WithRegister(W::Load(data), crc);
  x[1] = W::Load(data + W::kBytes);
  x[2] = W::Load(data + 2 * W::kBytes);
  x[3] = W::Load(data + 3 * W::kBytes);
  data += 4 * W::kBytes;
  count -= 4 * W::kBytes;
}

// Folds the next 4 * W::kBytes bytes into the four accumulators (each moved
// forward by `k`) while that many are left.
template <typename W>
inline void FoldFour(typename W::Vector (&x)[4], typename W::Vector k, const unsigned char*& data,
                     std::size_t& count) {
  while (count >= 4 * W::kBytes) {
    x[0] = W::Fold(x[0], k, W::Load(data));
    x[1] = W::Fold(x[1], k, W::Load(data + W::kBytes));
    x[2] = W::Fold(x[2], k, W::Load(data + 2 * W::kBytes));
    x[3] = W::Fold(x[3], k, W::Load(data + 3 * W::kBytes));
    data += 4 * W::kBytes;
    count -= 4 * W::kBytes;
  }
}

// Folds the next W::kBytes bytes into one accumulator while that many are left.
template <typename W>
inline typename W::Vector FoldOne(typename W::Vector x, typename W::Vector k,
                                  const unsigned char*& data, std::size_t& count) {
  while (count >= W::kBytes) {
    x = W::Fold(x, k, W::Load(data));
    data += W::kBytes;
    count -= W::kBytes;
  }
  return x;
}

struct Width128 {
  using Vector = __m128i;
  static constexpr std::size_t kBytes = 16;
  static Vector Load(const unsigned char* p) { return Load128(p); }
  static Vector Fold(Vector x, Vector k, Vector next) { return detail::Fold(x, k, next); }
  static Vector WithRegister(Vector x, std::uint32_t crc) {
    return _mm_xor_si128(x, _mm_cvtsi32_si128(static_cast<int>(crc)));
  }
};

// The CRC of a 128-bit accumulator and the `count` bytes after it: whole
// 16-byte blocks folded in, the rest by table.
inline std::uint32_t Finish128(__m128i x, const unsigned char* data, std::size_t count) {
  x = FoldOne<Width128>(x, PairVector(fold::kFold128), data, count);
  return Crc32Slice16(Reduce128(x), data, count);
}

}  // namespace
}  // namespace zelvo::detail
