// Every CRC-32 kernel, declared for the dispatcher, the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvo::detail {

using Crc32Kernel = std::uint32_t (*)(std::uint32_t crc, const unsigned char* data,
                                      std::size_t count);

std::uint32_t Crc32Bytewise(std::uint32_t crc, const unsigned char* data, std::size_t count);

}  // namespace zelvo::detail
