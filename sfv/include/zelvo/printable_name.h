// Names taken from files and folders, made safe to show.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

// What becomes of bytes that are no part of valid UTF-8.
enum class BrokenUtf8 {
  kMarked,  // each shown as '?' (a terminal: a lone 0x9B is CSI on many)
  kKept,    // left for the caller's decoder, which shows them safely (Qt's U+FFFD)
};

// `text` with every control character shown as '?': the C0 controls and DEL,
// and the C1 controls U+0080..U+009F; bytes that are no part of valid UTF-8
// as `broken` says. Valid UTF-8 letters are kept as they are.
std::string PrintableName(std::string_view text, BrokenUtf8 broken = BrokenUtf8::kMarked);

}  // namespace zelvo
