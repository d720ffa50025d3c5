// Chooses the kernel once per process, from the CPU and ZELVO_CRC_KERNEL.
#include <array>
#include <cstdlib>
#include <cstring>

#include "crc32_kernels.h"
#if defined(__x86_64__)
#include "crc32_cpu.h"
#endif

namespace zelvo::detail {

std::span<const KernelInfo> AvailableKernels() {
  static const std::array kernels = {
    KernelInfo{"bytewise", &Crc32Bytewise, true},
    KernelInfo{"slice16", &Crc32Slice16, true},
#if defined(__x86_64__)
    KernelInfo{"pclmul", &Crc32Pclmul, CpuHasPclmul()},
    KernelInfo{"vpclmul", &Crc32Vpclmul, CpuHasVpclmul512()},
#endif
  };
  return kernels;
}

const KernelInfo& SelectKernel(std::span<const KernelInfo> kernels, const char* forced) {
  std::size_t limit = kernels.size();
  if (forced != nullptr) {
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      if (std::strcmp(kernels[i].name, forced) == 0) limit = i + 1;
    }
  }
  for (std::size_t i = limit; i-- > 0;) {
    if (kernels[i].supported) return kernels[i];
  }
  return kernels.front();
}

const KernelInfo& ActiveKernel() {
  // A function-local static: initialised once, thread-safe, never rewritten.
  static const KernelInfo& active =
      SelectKernel(AvailableKernels(), std::getenv("ZELVO_CRC_KERNEL"));
  return active;
}

}  // namespace zelvo::detail
