// Telling a binary OpenPGP signature by its first bytes: the list readers
// take such a file for no list, and the signature finder for a detached
// signature.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelvo {

// Whether `head` begins with an OpenPGP signature packet (tag 2, in the old
// or the new header format, with a one, two or four/five byte length) of a
// known version (3 to 6) over binary or text data (type 0x00 or 0x01).
inline bool StartsWithOpenPgpSignature(std::string_view head) {
  const auto byte = [&head](std::size_t at) {
    return at < head.size() ? static_cast<unsigned char>(head[at]) : 0x100u;
  };
  const unsigned header = byte(0);
  if (header > 0xFF || (header & 0x80) == 0) return false;
  std::size_t body = 0;
  if ((header & 0x40) != 0) {  // new format: the tag in the low six bits
    if ((header & 0x3F) != 2) return false;
    const unsigned length = byte(1);
    // A partial length is for data packets only.
    body = length < 192 ? 2 : length < 224 ? 3 : length == 255 ? 6 : 0;
  } else {  // old format: the tag in bits 2 to 5, the length's size in bits 0 and 1
    if (((header >> 2) & 0x0F) != 2) return false;
    constexpr std::size_t kLengthBytes[] = {1, 2, 4, 0};  // 0: indeterminate
    body = kLengthBytes[header & 3] == 0 ? 0 : 1 + kLengthBytes[header & 3];
  }
  if (body == 0) return false;
  const unsigned version = byte(body);
  if (version < 3 || version > 6) return false;
  // Version 3 has a length byte before the type.
  const unsigned type = byte(version == 3 ? body + 2 : body + 1);
  return type == 0x00 || type == 0x01;
}

}  // namespace zelvo
