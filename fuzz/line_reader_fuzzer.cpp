// Feeds any bytes to the shared line reader and the classifier, under each
// reader's rules and with reads of varying sizes, and checks what must hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "split_source.h"
#include "zelvo/ascii_case.h"
#include "zelvo/line_classifier.h"
#include "zelvo/line_reader.h"

namespace {

using zelvo::testing::ReadLines;
using zelvo::testing::UnevenSource;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A byte-order mark at the very start is no text of the file.
  std::string_view text_bytes = bytes;
  if (text_bytes.starts_with("\xEF\xBB\xBF")) text_bytes.remove_prefix(3);
  const std::string_view before_eof = text_bytes.substr(0, text_bytes.find('\x1A'));
  // Besides each reader's rules, whole lines with either kind of line end.
  constexpr zelvo::ReaderRules kWholeLines{{zelvo::kNoLineLimit, false}, 9, true};
  constexpr zelvo::ReaderRules kWholeLinesBareLf{{zelvo::kNoLineLimit, true}, 9, true};

  for (const zelvo::ReaderRules& rules : {zelvo::kCheckReleaseRules, zelvo::kCheckSingleRules,
                                          zelvo::kVerifyRules, kWholeLines, kWholeLinesBareLf}) {
    zelvo::MemoryByteSource whole(bytes);
    const std::vector<std::string> lines = ReadLines(whole, rules.reading);
    UnevenSource uneven(bytes, seed);
    Check(ReadLines(uneven, rules.reading) == lines);  // read sizes never matter

    std::size_t kept = 0;
    for (const std::string& line : lines) {
      Check(line.size() <= rules.reading.max_kept);
      Check(line.find('\r') == std::string::npos);
      Check(line.find('\x1A') == std::string::npos);
      if (rules.reading.bare_lf_ends_line) Check(line.find('\n') == std::string::npos);
      kept += line.size();

      const zelvo::LineOutcome outcome = zelvo::ClassifyLine(line, rules);
      Check(outcome.text == line);
      if (outcome.kind == zelvo::LineKind::kComment) Check(line.find(';') != std::string::npos);
      if (outcome.kind == zelvo::LineKind::kTooShort) Check(line.size() < rules.min_length);
      if (outcome.kind == zelvo::LineKind::kEntry && rules.takes_name) {
        Check(line.starts_with(outcome.name));  // the name is where the line begins
      }
      const std::uint32_t crc = line.size() >= 4 ? static_cast<std::uint32_t>(line[0]) << 24 |
                                                       static_cast<std::uint8_t>(line[1]) << 16 |
                                                       static_cast<std::uint8_t>(line[2]) << 8 |
                                                       static_cast<std::uint8_t>(line[3])
                                                 : 0;
      zelvo::LineHoldsCrc(line, crc);
      zelvo::LineNamesFile(zelvo::AsciiUpper(line), zelvo::AsciiUpper(outcome.name));
    }
    Check(kept <= before_eof.size());
    if (rules.reading.max_kept == zelvo::kNoLineLimit) {
      // Unlimited lines lose nothing but the line ends.
      std::size_t text = 0;
      for (char c : before_eof) {
        if (c != '\r' && !(c == '\n' && rules.reading.bare_lf_ends_line)) ++text;
      }
      std::size_t lf_after_cr = 0;
      for (std::size_t i = 1; i < before_eof.size(); ++i) {
        if (before_eof[i] == '\n' && before_eof[i - 1] == '\r') ++lf_after_cr;
      }
      if (!rules.reading.bare_lf_ends_line) text -= lf_after_cr;
      Check(kept == text);
    }
  }
  return 0;
}
