// Hexadecimal digits as list lines write digests, for the list readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "zelvo/ascii_case.h"
#include "zelvo/digest.h"

namespace zelvo::hex_text {

inline bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline int HexValue(char c) {
  if (c <= '9') return c - '0';
  return AsciiLowerChar(c) - 'a' + 10;
}

inline bool IsAllHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsHex);
}

// The bytes of an even number of digits.
inline DigestBytes HexBytes(std::string_view hex) {
  DigestBytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
  }
  return bytes;
}

// Eight digits as a CRC-32.
inline std::uint32_t HexCrc(std::string_view hex) {
  std::uint32_t crc = 0;
  for (const char c : hex.substr(0, 8)) crc = crc << 4 | static_cast<std::uint32_t>(HexValue(c));
  return crc;
}

}  // namespace zelvo::hex_text
