// Case changes touch the ASCII letters only; every other byte stays as it is.
#pragma once

namespace zelvo {

constexpr char AsciiUpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace zelvo
