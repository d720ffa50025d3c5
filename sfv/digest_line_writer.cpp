#include "zelvo/digest_line_writer.h"

namespace zelvo {
namespace {

bool IsXxh(DigestAlgorithm algorithm) {
  return algorithm == DigestAlgorithm::kXxh32 || algorithm == DigestAlgorithm::kXxh64 ||
         algorithm == DigestAlgorithm::kXxh3 || algorithm == DigestAlgorithm::kXxh128;
}

}  // namespace

bool DigestLineCanHold(DigestAlgorithm algorithm, std::string_view name) {
  return !IsXxh(algorithm) || name.find_first_of("\n\r") == std::string_view::npos;
}

std::optional<std::string> DigestLineFor(DigestAlgorithm algorithm, bool tagged,
                                         std::string_view name,
                                         std::span<const std::uint8_t> digest) {
  const bool needs_escape = name.find_first_of("\\\n\r") != std::string_view::npos;
  std::string shown;
  if (IsXxh(algorithm)) {
    if (!DigestLineCanHold(algorithm, name)) return std::nullopt;
    shown.assign(name);
    if (algorithm == DigestAlgorithm::kXxh3) tagged = true;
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
  if (!IsXxh(algorithm) && needs_escape) line += '\\';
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
