// CPU feature tests from cpuid, and xgetbv for the OS side of AVX-512.
// Built with -mxsave for this file only (xgetbv runs only after cpuid reports OSXSAVE).
#include "crc32_cpu.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstdint>

namespace zelvo::detail {
namespace {

constexpr unsigned kLeaf1EcxSse41 = 1u << 19;
constexpr unsigned kLeaf1EcxPclmul = 1u << 1;
constexpr unsigned kLeaf1EcxOsxsave = 1u << 27;
constexpr unsigned kLeaf7EbxAvx512f = 1u << 16;
constexpr unsigned kLeaf7EcxVpclmulqdq = 1u << 10;
// XCR0: SSE, AVX (ymm upper halves), opmask, zmm upper halves, zmm16-31.
constexpr std::uint64_t kXcr0ZmmState = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);

}  // namespace

bool CpuHasPclmul() {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & kLeaf1EcxSse41) != 0 && (ecx & kLeaf1EcxPclmul) != 0;
}

bool CpuHasVpclmul512() {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  if (!CpuHasPclmul() || (ecx & kLeaf1EcxOsxsave) == 0) return false;
  if ((_xgetbv(0) & kXcr0ZmmState) != kXcr0ZmmState) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & kLeaf7EbxAvx512f) != 0 && (ecx & kLeaf7EcxVpclmulqdq) != 0;
}

}  // namespace zelvo::detail
