// Carry-less multiply folding with 512-bit vectors: four accumulators take 256
// bytes per step. Built with -mavx512f -mvpclmulqdq for this file only; run
// only where the CPU has both and the OS saves the zmm state.
#include "crc32_clmul_common.h"
#include "crc32_kernels.h"

namespace zelvo::detail {
namespace {

inline __m512i Load512(const unsigned char* p) {
  return _mm512_loadu_si512(p);
}

// The same constant pair in every lane. (Built with set rather than broadcast:
// GCC 12 warns about the undefined pass-through operand inside the broadcast
// and plain extract intrinsics.)
inline __m512i Broadcast(fold::Pair p) {
  const auto lo = static_cast<long long>(p.lo);
  const auto hi = static_cast<long long>(p.hi);
  return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

template <int kLane>
inline __m128i Lane(__m512i z) {
  return _mm512_mask_extracti32x4_epi32(_mm_setzero_si128(), 0xF, z, kLane);
}

inline __m512i Xor3(__m512i a, __m512i b, __m512i c) {
  return _mm512_ternarylogic_epi64(a, b, c, 0x96);
}

// Every 128-bit lane of z moved forward by the distance of its constant pair.
inline __m512i FoldLanes(__m512i z, __m512i k, __m512i next) {
  return Xor3(_mm512_clmulepi64_epi128(z, k, 0x00), _mm512_clmulepi64_epi128(z, k, 0x11), next);
}

struct Width512 {
  using Vector = __m512i;
  static constexpr std::size_t kBytes = 64;
  static Vector Load(const unsigned char* p) { return Load512(p); }
  static Vector Fold(Vector x, Vector k, Vector next) { return FoldLanes(x, k, next); }
  static Vector WithRegister(Vector x, std::uint32_t crc) {
    return _mm512_xor_si512(x, _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  }
};

}  // namespace

std::uint32_t Crc32Vpclmul(std::uint32_t crc, const unsigned char* data, std::size_t count) {
  if (count < 256) return Crc32Pclmul(crc, data, count);

  __m512i z4[4];
  LoadFour<Width512>(z4, crc, data, count);
  FoldFour<Width512>(z4, Broadcast(fold::kFold2048), data, count);

  // Four accumulators into one: each lane moves forward to the same lane of z4[3].
  const __m512i zero = _mm512_setzero_si512();
  __m512i z = Xor3(FoldLanes(z4[0], Broadcast(fold::kFold1536), zero),
                   FoldLanes(z4[1], Broadcast(fold::kFold1024), zero),
                   FoldLanes(z4[2], Broadcast(fold::kFold512), z4[3]));
  z = FoldOne<Width512>(z, Broadcast(fold::kFold512), data, count);

  // Four lanes into one: lanes 0..2 move forward 48, 32 and 16 bytes onto lane 3.
  const __m512i lane_constants = _mm512_set_epi64(
      0, 0, static_cast<long long>(fold::kFold128.hi), static_cast<long long>(fold::kFold128.lo),
      static_cast<long long>(fold::kFold256.hi), static_cast<long long>(fold::kFold256.lo),
      static_cast<long long>(fold::kFold384.hi), static_cast<long long>(fold::kFold384.lo));
  // Lane 3 of the constants is zero, so lane 3 of `moved` is zero too.
  const __m512i moved = FoldLanes(z, lane_constants, zero);
  const __m128i x = _mm_xor_si128(_mm_xor_si128(Lane<0>(moved), Lane<1>(moved)),
                                  _mm_xor_si128(Lane<2>(moved), Lane<3>(z)));
  return Finish128(x, data, count);
}

}  // namespace zelvo::detail
