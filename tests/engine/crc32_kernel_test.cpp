// One suite run against every kernel compiled in; kernels this CPU lacks are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "crc32_kernels.h"
#include "test_data.h"
#include "zelvo/crc32.h"

namespace zelvo {
namespace detail {
// Names the kernel in failure messages instead of dumping its bytes.
void PrintTo(const KernelInfo& kernel, std::ostream* out) {
  *out << kernel.name;
}
}  // namespace detail

namespace {

using detail::Crc32Bytewise;
using detail::KernelInfo;
using test::RandomBytes;

// Each TEST_P below runs once per KernelInfo handed to the suite, and reaches that kernel only
// through Fold.
class KernelTest : public ::testing::TestWithParam<KernelInfo> {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp also keeps the test body from running, so the function of an unsupported
    // kernel is not called and its instructions cannot fault on this CPU.
    if (!GetParam().supported)
      GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " kernel";
  }
  // Takes and returns the raw CRC register: the 0xFFFFFFFF preset and the final inversion are left
  // to the tests. That is what lets a result be passed straight in as the next call's start value.
  std::uint32_t Fold(std::uint32_t crc, const unsigned char* data, std::size_t count) const {
    return GetParam().fn(crc, data, count);
  }
};

struct KnownVector {
  std::string input;
  std::uint32_t crc;
  // Printed on failure, so a mismatch shows where the expected number comes from.
  const char* source;
};

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

// Byte i is the low eight bits of i * mul + add. With mul 7 and add 3, i = 36 gives 255 and i = 37
// gives 262, which wraps to 6.
std::string Sequence(std::size_t n, unsigned mul, unsigned add) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * mul + add) & 0xFFu);
  return s;
}

TEST_P(KernelTest, KnownVectors) {
  const KnownVector vectors[] = {
      {"", 0x00000000u, "empty input: preset and final inversion cancel"},
      {"123456789", 0xCBF43926u, "check value of CRC-32/ISO-HDLC, RevEng CRC catalogue"},
      {"a", 0xE8B7BE43u, "Python zlib.crc32"},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u, "Python zlib.crc32"},
      {Repeat('\0', 32), 0x190A55ADu, "Python zlib.crc32"},
      {Repeat('\xFF', 32), 0xFF6CAB0Bu, "Python zlib.crc32"},
      {Sequence(4096, 1, 0), 0xA2912082u, "Python zlib.crc32 of bytes i & 255"},
      {Sequence(100003, 7, 3), 0xCD676DABu, "Python zlib.crc32 of bytes (7i + 3) & 255"},
  };
  for (const auto& v : vectors) {
    const auto* data = reinterpret_cast<const unsigned char*>(v.input.data());
    // For the empty input the register comes back as 0xFFFFFFFF, and the inversion turns it into
    // the expected 0.
    EXPECT_EQ(Fold(0xFFFFFFFFu, data, v.input.size()) ^ 0xFFFFFFFFu, v.crc)
        << v.input.size() << " bytes; expected value from: " << v.source;
  }
}

// A valid pointer goes with the zero count, so the test says nothing about null data.
TEST_P(KernelTest, CountZeroReturnsTheRegister) {
  const unsigned char byte = 0x5A;
  for (std::uint32_t crc : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0xCBF43926u}) {
    EXPECT_EQ(Fold(crc, &byte, 0), crc);
  }
}

// Every length through 1 KiB crosses each kernel's step sizes (16, 64, 256)
// and every length of tail.
TEST_P(KernelTest, EveryLengthUpTo1KiBMatchesReference) {
  const auto bytes = RandomBytes(1024, 1);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    // The multiplier is odd, so each length starts from a different register; length 0 starts from
    // 0 and length 1 from 0x9E3779B9.
    const std::uint32_t crc = 0x9E3779B9u * static_cast<std::uint32_t>(n);
    ASSERT_EQ(Fold(crc, bytes.data(), n), Crc32Bytewise(crc, bytes.data(), n)) << "length " << n;
  }
}

TEST_P(KernelTest, RandomLengthsUpTo4MiBMatchReference) {
  constexpr std::size_t kMax = 4u << 20;
  const auto bytes = RandomBytes(kMax, 2);
  std::mt19937 rng(3);
  // Both bounds are inclusive, so a drawn length may equal kMax but cannot run past the buffer.
  std::uniform_int_distribution<std::size_t> length(0, kMax);
  // The fixed lengths make sure the full buffer, one byte less and exactly 64 KiB are tried
  // whatever the generator draws.
  std::vector<std::size_t> lengths = {kMax, kMax - 1, 65536};
  for (int i = 0; i < 12; ++i) lengths.push_back(length(rng));
  for (std::size_t n : lengths) {
    const std::uint32_t crc = static_cast<std::uint32_t>(rng());
    ASSERT_EQ(Fold(crc, bytes.data(), n), Crc32Bytewise(crc, bytes.data(), n)) << "length " << n;
  }
}

TEST_P(KernelTest, EveryStartAlignmentMatchesReference) {
  // The spare 64 bytes leave room for the last start: 63 + 4096 = 4159 of 4160 bytes.
  const auto bytes = RandomBytes(64 + 4096, 4);
  // Sixty-four consecutive starts cover every address modulo 64, however the vector itself is
  // aligned.
  for (std::size_t start = 0; start < 64; ++start) {
    for (std::size_t n :
         {std::size_t{15}, std::size_t{100}, std::size_t{1000}, std::size_t{4096}}) {
      const unsigned char* p = bytes.data() + start;
      ASSERT_EQ(Fold(0xFFFFFFFFu, p, n), Crc32Bytewise(0xFFFFFFFFu, p, n))
          << "start " << start << ", length " << n;
    }
  }
}

TEST_P(KernelTest, SplitAtEveryOffsetGivesTheWhole) {
  const auto bytes = RandomBytes(777, 5);
  const std::uint32_t whole = Crc32Bytewise(0xFFFFFFFFu, bytes.data(), bytes.size());
  // Both ends are included: split 0 leaves the first call empty and split 777 the second, and an
  // empty call must pass the register through.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    const std::uint32_t first = Fold(0xFFFFFFFFu, bytes.data(), split);
    ASSERT_EQ(Fold(first, bytes.data() + split, bytes.size() - split), whole) << "split " << split;
  }
}

TEST_P(KernelTest, ChainingAcross64KiBCallsGivesTheWhole) {
  const auto bytes = RandomBytes(16 * kFileBlockSize + 12345, 6);
  std::uint32_t chained = 0xFFFFFFFFu;
  for (std::size_t at = 0; at < bytes.size(); at += kFileBlockSize) {
    // The extra 12345 bytes make the last call shorter than a block, so the chain does not end on
    // a block boundary.
    chained = Fold(chained, bytes.data() + at, std::min(kFileBlockSize, bytes.size() - at));
  }
  EXPECT_EQ(chained, Fold(0xFFFFFFFFu, bytes.data(), bytes.size()));
  EXPECT_EQ(chained, Crc32Bytewise(0xFFFFFFFFu, bytes.data(), bytes.size()));
}

// gtest accepts only letters, digits and underscores in these names and needs them unique, so
// every KernelInfo::name must keep to that.
std::string KernelName(const ::testing::TestParamInfo<KernelInfo>& info) {
  return info.param.name;
}

// Kernels this CPU lacks are listed too and show up as skipped, since support is checked only in
// SetUp.
INSTANTIATE_TEST_SUITE_P(AllKernels, KernelTest,
                         ::testing::ValuesIn(detail::AvailableKernels().begin(),
                                             detail::AvailableKernels().end()),
                         KernelName);

// The public entry point, whatever kernel it chose.
TEST(Crc32Update, MatchesReferenceAndLeavesRegisterAloneOnZeroCount) {
  const auto bytes = RandomBytes(3 * kFileBlockSize + 7, 7);
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size()),
            Crc32Bytewise(0xFFFFFFFFu, bytes.data(), bytes.size()));
  // An arbitrary register, neither 0 nor the preset, shows that the value is handed back and not
  // reset.
  EXPECT_EQ(Crc32Update(0x89ABCDEFu, bytes.data(), 0), 0x89ABCDEFu);
}

}  // namespace
}  // namespace zelvo
