// Checks the compile-time fold constants against a second, independent
// derivation in normal (unreflected) bit order.
#include <gtest/gtest.h>

#include <cstdint>

#include "crc32_fold_constants.h"

namespace zelvo::detail::fold {
namespace {

// x^n mod P with P = x^32 + 0x04C11DB7, bit i holding the coefficient of x^i.
std::uint32_t NormalXPowModP(unsigned n) {
  std::uint64_t r = 1;  // x^0
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> 32) r ^= kNormalPolynomial;
  }
  return static_cast<std::uint32_t>(r);
}

std::uint32_t Reverse32(std::uint32_t v) {
  std::uint32_t r = 0;
  for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
  return r;
}

// The reflected 33-bit form the kernels multiply by.
std::uint64_t Expected(unsigned n) {
  return std::uint64_t{Reverse32(NormalXPowModP(n))} << 1;
}

TEST(FoldConstants, EachIsXToItsPowerModP) {
  struct Case {
    const char* name;
    std::uint64_t value;
    unsigned power;
  };
  const Case cases[] = {
      {"fold 128 lo", kFold128.lo, 160},    {"fold 128 hi", kFold128.hi, 96},
      {"fold 256 lo", kFold256.lo, 288},    {"fold 256 hi", kFold256.hi, 224},
      {"fold 384 lo", kFold384.lo, 416},    {"fold 384 hi", kFold384.hi, 352},
      {"fold 512 lo", kFold512.lo, 544},    {"fold 512 hi", kFold512.hi, 480},
      {"fold 1024 lo", kFold1024.lo, 1056}, {"fold 1024 hi", kFold1024.hi, 992},
      {"fold 1536 lo", kFold1536.lo, 1568}, {"fold 1536 hi", kFold1536.hi, 1504},
      {"fold 2048 lo", kFold2048.lo, 2080}, {"fold 2048 hi", kFold2048.hi, 2016},
      {"128 to 64", kReduce128To64, 96},    {"64 to 32", kReduce64To32, 64},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, Expected(c.power)) << c.name;
}

// Carry-less product of two polynomials of degree < 64.
unsigned __int128 Clmul(std::uint64_t a, std::uint64_t b) {
  unsigned __int128 r = 0;
  for (int i = 0; i < 64; ++i) {
    if ((b >> i) & 1u) r ^= static_cast<unsigned __int128>(a) << i;
  }
  return r;
}

std::uint64_t Reverse33(std::uint64_t v) {
  std::uint64_t r = 0;
  for (int i = 0; i < 33; ++i) r |= ((v >> i) & 1u) << (32 - i);
  return r;
}

TEST(FoldConstants, MuIsTheQuotientOfXTo64ByP) {
  const std::uint64_t mu = Reverse33(kMu);  // back to normal order
  const unsigned __int128 remainder =
      Clmul(mu, kNormalPolynomial) ^ (static_cast<unsigned __int128>(1) << 64);
  EXPECT_EQ(remainder >> 32, 0u) << "x^64 - mu * P must have degree below 32";
  EXPECT_EQ(static_cast<std::uint32_t>(remainder), NormalXPowModP(64));
}

TEST(FoldConstants, PolynomialIsTheStandardOne) {
  EXPECT_EQ(Reverse33(kReflectedPolynomial33), kNormalPolynomial);
}

}  // namespace
}  // namespace zelvo::detail::fold
