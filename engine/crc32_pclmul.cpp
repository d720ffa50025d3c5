// Carry-less multiply folding with 128-bit vectors: four accumulators take 64
// bytes per step. Built with -msse4.1 -mpclmul for this file only; run only
// where the CPU reports both.
#include "crc32_clmul_common.h"
#include "crc32_kernels.h"

namespace zelvo::detail {

std::uint32_t Crc32Pclmul(std::uint32_t crc, const unsigned char* data, std::size_t count) {
  if (count < 64) return Crc32Slice16(crc, data, count);

  // The register enters as the first four message bytes xor-ed with it.
  __m128i x0 = _mm_xor_si128(Load128(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load128(data + 16);
  __m128i x2 = Load128(data + 32);
  __m128i x3 = Load128(data + 48);
  data += 64;
  count -= 64;

  const __m128i k512 = PairVector(fold::kFold512);
  while (count >= 64) {
    x0 = Fold(x0, k512, Load128(data));
    x1 = Fold(x1, k512, Load128(data + 16));
    x2 = Fold(x2, k512, Load128(data + 32));
    x3 = Fold(x3, k512, Load128(data + 48));
    data += 64;
    count -= 64;
  }

  // Four accumulators into one: each moves forward to where x3 stands.
  __m128i x = _mm_xor_si128(_mm_xor_si128(FoldProducts(x0, PairVector(fold::kFold384)),
                                          FoldProducts(x1, PairVector(fold::kFold256))),
                            Fold(x2, PairVector(fold::kFold128), x3));

  const __m128i k128 = PairVector(fold::kFold128);
  while (count >= 16) {
    x = Fold(x, k128, Load128(data));
    data += 16;
    count -= 16;
  }
  return Crc32Slice16(Reduce128(x), data, count);
}

}  // namespace zelvo::detail
