#include "zelvo/digest_line_writer.h"

namespace zelvo {
namespace {

// What a reference tool does with the bytes of a name it cannot write as
// they are: the ones it escapes (marking the line with a leading `\`), and
// the ones no line of it can hold.
struct NameRules {
  std::string_view escaped;
  std::string_view refused;
};

NameRules RulesOf(DigestAlgorithm algorithm) {
  switch (DigestInfoOf(algorithm).writer) {
    case DigestWriterForm::kCoreutils:
      return {"\\\n\r", ""};
    case DigestWriterForm::kEscapesNoCr:
      return {"\\\n", "\r"};
    case DigestWriterForm::kXxhsum:
    case DigestWriterForm::kXxhsumTagged:
      return {"", "\n\r"};
  }
  return {"", "\n\r"};
}

}  // namespace

bool DigestLineCanHold(DigestAlgorithm algorithm, std::string_view name) {
  const std::string_view refused = RulesOf(algorithm).refused;
  return refused.empty() || name.find_first_of(refused) == std::string_view::npos;
}

std::optional<std::string> DigestLineFor(DigestAlgorithm algorithm, bool tagged,
                                         std::string_view name,
                                         std::span<const std::uint8_t> digest) {
  if (!DigestLineCanHold(algorithm, name)) return std::nullopt;
  if (DigestInfoOf(algorithm).writer == DigestWriterForm::kXxhsumTagged) tagged = true;
  const std::string_view escaped = RulesOf(algorithm).escaped;
  const bool needs_escape =
      !escaped.empty() && name.find_first_of(escaped) != std::string_view::npos;
  std::string shown;
  if (needs_escape) {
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
  if (needs_escape) line += '\\';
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
