// Joining CRCs of consecutive pieces. Appending n zero bytes to a message
// multiplies its register by x^(8n) modulo the polynomial; that power comes
// from a table of x^(2^k) in O(log n) multiplications.
#include <array>

#include "crc32_table.h"
#include "zelvo/crc32.h"

namespace zelvo {
namespace {

// In the reflected form bit 31 stands for x^0 and bit 0 for x^31.
constexpr std::uint32_t kOne = 0x80000000u;

// a * b modulo the polynomial, both reflected.
constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = kOne; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1u) ? (b >> 1) ^ detail::kCrc32Polynomial : b >> 1;  // b * x
  }
  return product;
}

// Entry k is x^(2^k) mod P. The multiplicative order of x divides 2^32 - 1,
// so x^(2^32) is x again and 32 entries serve every power.
constexpr std::array<std::uint32_t, 32> MakePowerTable() {
  std::array<std::uint32_t, 32> table{};
  table[0] = kOne >> 1;  // x^1
  for (std::size_t k = 1; k < table.size(); ++k)
    table[k] = MultiplyModP(table[k - 1], table[k - 1]);
  return table;
}

constexpr std::array<std::uint32_t, 32> kPowers = MakePowerTable();

// x^(8 * bytes) mod P.
std::uint32_t PowerForBytes(std::uint64_t bytes) {
  std::uint32_t power = kOne;
  for (unsigned k = 3; bytes != 0; bytes >>= 1, ++k) {
    if (bytes & 1u) power = MultiplyModP(kPowers[k % 32], power);
  }
  return power;
}

}  // namespace

std::uint32_t Crc32Combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b) {
  return MultiplyModP(PowerForBytes(length_b), crc_a) ^ crc_b;
}

}  // namespace zelvo
