#include "zelvo/digest_line_writer.h"

namespace zelvo {
namespace {

// xxhsum writes names as they are; coreutils escapes them.
bool WritesNamesAsTheyAre(DigestAlgorithm algorithm) {
  return DigestInfoOf(algorithm).writer != DigestWriterForm::kCoreutils;
}

}  // namespace

bool DigestLineCanHold(DigestAlgorithm algorithm, std::string_view name) {
  return !WritesNamesAsTheyAre(algorithm) || name.find_first_of("\n\r") == std::string_view::npos;
}

std::optional<std::string> DigestLineFor(DigestAlgorithm algorithm, bool tagged,
                                         std::string_view name,
                                         std::span<const std::uint8_t> digest) {
  const bool needs_escape = name.find_first_of("\\\n\r") != std::string_view::npos;
  std::string shown;
  if (WritesNamesAsTheyAre(algorithm)) {
    if (!DigestLineCanHold(algorithm, name)) return std::nullopt;
    shown.assign(name);
    if (DigestInfoOf(algorithm).writer == DigestWriterForm::kXxhsumTagged) tagged = true;
  } else if (needs_escape) {
    shown.reserve(name.size() + 8);
    for (const char c : name) {
      if (c == '\\') {
        shown += "\\\\";
      } else if (c == '\n') {
        shown += "\\n";
      } else if (c == '\r') {
        shown += "\\r";
      } else {
        shown += c;
      }
    }
  } else {
    shown.assign(name);
  }

  std::string line;
  if (!WritesNamesAsTheyAre(algorithm) && needs_escape) line += '\\';
  if (tagged) {
    line += DigestTag(algorithm);
    line += " (";
    line += shown;
    line += ") = ";
    line += DigestHex(digest);
  } else {
    line += DigestHex(digest);
    line += "  ";
    line += shown;
  }
  line += '\n';
  return line;
}

}  // namespace zelvo
