/*
 * Sorts one SFV line into a LineOutcome and holds the text tests that work on names and CRCs.
 * ClassifyLine tests the line, lets EntryName cut out the name and keeps the whole line as text,
 * in which LineHoldsCrc can later look for a computed CRC. The functions share no state, so they
 * need no order of calls.
 */
#include "zelvo/line_classifier.h"

#include "zelvo/ascii_case.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {
namespace {

constexpr std::size_t kCrcDigits = 8;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string EntryName(std::string_view line) {
  std::string_view trimmed = line;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) {
    trimmed.remove_suffix(1);
  }
  // Ten bytes is the least that fits: "a 1A2B3C4D" has its blank at index 1 and gives the name
  // "a".
  if (trimmed.size() >= kCrcDigits + 2) {
    const std::size_t blank = trimmed.size() - kCrcDigits - 1;
    bool ends_in_crc = trimmed[blank] == ' ';
    for (std::size_t i = blank + 1; ends_in_crc && i < trimmed.size(); ++i) {
      ends_in_crc = IsHexDigit(trimmed[i]);
    }
    if (ends_in_crc) return std::string(trimmed.substr(0, blank));
  }
  // Without a blank, find gives npos and substr keeps the whole line; a line that starts with a
  // blank gives an empty name.
  return std::string(line.substr(0, line.find(' ')));
}

bool LineHoldsCrc(std::string_view line, std::uint32_t crc) {
  return AsciiUpper(line).find(FormatCrc(crc)) != std::string::npos;
}

std::optional<std::string> EmbeddedCrcText(std::string_view name) {
  constexpr std::size_t kGroup = 10;  // bracket, eight digits, bracket
  // `at` is the end of the ten-byte window and moves from the back, so the first hit is the last
  // group. Names under ten bytes never enter the loop, which keeps `at - kGroup` from wrapping.
  for (std::size_t at = name.size(); at >= kGroup; --at) {
    const std::string_view group = name.substr(at - kGroup, kGroup);
    const bool square = group.front() == '[' && group.back() == ']';
    const bool round = group.front() == '(' && group.back() == ')';
    const std::string_view digits = group.substr(1, 8);
    if ((square || round) &&
        digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      return std::string(digits);
    }
  }
  return std::nullopt;
}

bool LineNamesFile(std::string_view upper_line, std::string_view upper_name) {
  // An empty name would be found at 0 and match a line that is empty or starts with a blank.
  if (upper_name.empty()) return false;
  for (std::size_t at = upper_line.find(upper_name); at != std::string_view::npos;
       at = upper_line.find(upper_name, at + 1)) {
    // For "B.MKV", the line "DIR/B.MKV 1A2B3C4D" matches at 4, after the '/', while "AB.MKV" does
    // not.
    const bool starts_name = at == 0 || upper_line[at - 1] == '/' || upper_line[at - 1] == '\\';
    const std::size_t after = at + upper_name.size();
    const bool ends_name = after == upper_line.size() || upper_line[after] == ' ';
    if (starts_name && ends_name) return true;
  }
  return false;
}

LineOutcome ClassifyLine(std::string line, const ReaderRules& rules) {
  LineOutcome outcome;
  // This test comes first, so a ';' inside a name makes the line a comment too, whatever its
  // length.
  if (line.find(';') != std::string::npos) {
    outcome.kind = LineKind::kComment;
  } else if (line.size() < rules.min_length) {
    outcome.kind = LineKind::kTooShort;
  } else {
    outcome.kind = LineKind::kEntry;
    if (rules.takes_name) outcome.name = EntryName(line);
  }
  outcome.text = std::move(line);
  return outcome;
}

}  // namespace zelvo
