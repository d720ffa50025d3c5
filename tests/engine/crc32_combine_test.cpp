// Crc32Combine against the byte-wise reference, and the identities that hold
// for lengths too large to fold byte by byte.
#include <gtest/gtest.h>

#include <vector>

#include "test_data.h"
#include "zelvo/crc32.h"

namespace zelvo {
namespace {

using test::RandomBytes;
using test::ReferenceCrc32;

std::uint32_t CrcOf(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t to) {
  return ReferenceCrc32({bytes.begin() + static_cast<std::ptrdiff_t>(from),
                         bytes.begin() + static_cast<std::ptrdiff_t>(to)});
}

TEST(Crc32Combine, JoinsPiecesSplitAnywhere) {
  const auto bytes = RandomBytes(300007, 17);
  const std::uint32_t whole = ReferenceCrc32(bytes);
  for (std::size_t split :
       {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{65536},
        std::size_t{131071}, std::size_t{300006}, bytes.size()}) {
    const std::uint32_t a = CrcOf(bytes, 0, split);
    const std::uint32_t b = CrcOf(bytes, split, bytes.size());
    EXPECT_EQ(Crc32Combine(a, b, bytes.size() - split), whole) << "split at " << split;
  }
}

TEST(Crc32Combine, JoinsManyPiecesInOrder) {
  const auto bytes = RandomBytes(1 << 20, 5);
  std::uint32_t crc = 0;  // the CRC-32 of nothing
  for (std::size_t at = 0, step = 1; at < bytes.size(); step = step * 3 + 7) {
    const std::size_t to = std::min(bytes.size(), at + step);
    crc = Crc32Combine(crc, CrcOf(bytes, at, to), to - at);
    at = to;
  }
  EXPECT_EQ(crc, ReferenceCrc32(bytes));
}

// Joining is associative, also for lengths past 2^32 bytes where the table of
// powers wraps around.
TEST(Crc32Combine, IsAssociativeForHugeLengths) {
  const std::uint32_t a = 0x12345678u, b = 0x9ABCDEF0u, c = 0x0F1E2D3Cu;
  for (std::uint64_t lb :
       {std::uint64_t{1}, std::uint64_t{1} << 32, (std::uint64_t{1} << 40) + 3}) {
    for (std::uint64_t lc :
         {std::uint64_t{7}, (std::uint64_t{1} << 33) + 1, (std::uint64_t{1} << 62) + 12345}) {
      EXPECT_EQ(Crc32Combine(Crc32Combine(a, b, lb), c, lc),
                Crc32Combine(a, Crc32Combine(b, c, lc), lb + lc))
          << lb << " " << lc;
    }
  }
  EXPECT_EQ(Crc32Combine(a, 0, 0), a);  // an empty second piece changes nothing
}

}  // namespace
}  // namespace zelvo
