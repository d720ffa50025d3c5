#include "zelvo/printable_name.h"

namespace zelvo {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` (a code point
// up to U+10FFFF, not a surrogate, in its shortest form), or 0.
std::size_t Utf8Length(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  if (code_point < lowest || code_point > 0x10FFFF) return 0;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
  return length;
}

}  // namespace

std::string PrintableName(std::string_view text, BrokenUtf8 broken) {
  std::string printable;
  printable.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (byte < 0x80) {
      printable += byte < 0x20 || byte == 0x7F ? '?' : text.front();
      text.remove_prefix(1);
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = Utf8Length(text, code_point);
    if (length == 0) {
      // A byte that is no part of valid UTF-8.
      printable += broken == BrokenUtf8::kMarked ? '?' : text.front();
      text.remove_prefix(1);
    } else {
      if (code_point <= 0x9F) {
        printable += '?';  // a C1 control
      } else {
        printable.append(text.substr(0, length));
      }
      text.remove_prefix(length);
    }
  }
  return printable;
}

}  // namespace zelvo
