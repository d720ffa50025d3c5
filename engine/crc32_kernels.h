// Every CRC-32 kernel, declared for the dispatcher, the tests and the benchmarks.
// Each kernel folds `count` bytes into the register without preset or inversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvo::detail {

using Crc32Kernel = std::uint32_t (*)(std::uint32_t crc, const unsigned char* data,
                                      std::size_t count);

// Byte at a time through the 256-entry table: the reference.
std::uint32_t Crc32Bytewise(std::uint32_t crc, const unsigned char* data, std::size_t count);
// Sixteen bytes per step through sixteen tables: the portable fallback.
std::uint32_t Crc32Slice16(std::uint32_t crc, const unsigned char* data, std::size_t count);
#if defined(__x86_64__)
// Carry-less multiply folding with 128-bit vectors (needs SSE4.1 and PCLMULQDQ).
std::uint32_t Crc32Pclmul(std::uint32_t crc, const unsigned char* data, std::size_t count);
// Carry-less multiply folding with 512-bit vectors (needs AVX-512F and VPCLMULQDQ).
std::uint32_t Crc32Vpclmul(std::uint32_t crc, const unsigned char* data, std::size_t count);
#endif

struct KernelInfo {
  const char* name;  // the value ZELVO_CRC_KERNEL takes to force it
  Crc32Kernel fn;
  bool supported;  // this CPU (and OS) can run it
};

// Every kernel compiled in, slowest first; the first two are always supported.
std::span<const KernelInfo> AvailableKernels();

// The kernel to use: the fastest supported one, or, when `forced` names a
// kernel, the fastest supported one not faster than it. An unknown or empty
// name counts as no name.
const KernelInfo& SelectKernel(std::span<const KernelInfo> kernels, const char* forced);

// The kernel Crc32Update uses, chosen once from the CPU and ZELVO_CRC_KERNEL.
const KernelInfo& ActiveKernel();

}  // namespace zelvo::detail
