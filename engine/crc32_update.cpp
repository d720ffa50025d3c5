#include "crc32_kernels.h"
#include "zelvo/crc32.h"

namespace zelvo {

std::uint32_t Crc32Update(std::uint32_t crc, const void* block, std::size_t count) {
  static const detail::Crc32Kernel kernel = detail::ActiveKernel().fn;
  return kernel(crc, static_cast<const unsigned char*>(block), count);
}

}  // namespace zelvo
