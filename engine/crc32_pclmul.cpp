// Carry-less multiply folding with 128-bit vectors: four accumulators take 64
// bytes per step. Built with -msse4.1 -mpclmul for this file only; run only
// where the CPU reports both.
#include "crc32_clmul_common.h"
#include "crc32_kernels.h"

namespace zelvo::detail {

std::uint32_t Crc32Pclmul(std::uint32_t crc, const unsigned char* data, std::size_t count) {
  if (count < 64) return Crc32Slice16(crc, data, count);

  __m128i x[4];
  LoadFour<Width128>(x, crc, data, count);
  FoldFour<Width128>(x, PairVector(fold::kFold512), data, count);

  // Four accumulators into one: each moves forward to where x[3] stands.
  const __m128i one = _mm_xor_si128(_mm_xor_si128(FoldProducts(x[0], PairVector(fold::kFold384)),
                                                  FoldProducts(x[1], PairVector(fold::kFold256))),
                                    Fold(x[2], PairVector(fold::kFold128), x[3]));
  return Finish128(one, data, count);
}

}  // namespace zelvo::detail
