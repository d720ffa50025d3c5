// How SFV readers judge a line: each reader's rules are data, the outcome of a
// line is data, and the GOOD test is a substring search of the CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zelvo/line_reader.h"

namespace zelvo {

struct ReaderRules {
  LineReaderOptions reading;
  // Lines shorter than this are skipped (0: no length test).
  std::size_t min_length = 0;
  // Whether entry lines carry a file name to open.
  bool takes_name = true;
};

// Bytes every reader keeps of a line: far more than any real entry line (a
// name of 255 bytes, an absolute path), and little enough that a file without
// line ends costs no memory. What a pane shows of a name is cut apart from this.
inline constexpr std::size_t kLineByteLimit = 65536;
// The whole-release check of the desktop program. A bare LF ends a line, so an
// SFV that could not be repaired in place is still read line by line.
inline constexpr ReaderRules kCheckReleaseRules{{kLineByteLimit, true}, 9, true};
// The single-file check of the desktop program: it finds names in lines itself.
inline constexpr ReaderRules kCheckSingleRules{{kLineByteLimit, true}, 0, false};
// The console check tool.
inline constexpr ReaderRules kVerifyRules{{kLineByteLimit, true}, 9, true};

enum class LineKind {
  kEntry,     // names a file to check
  kComment,   // holds ";" somewhere
  kTooShort,  // shorter than the reader's minimum
};

struct LineOutcome {
  LineKind kind = LineKind::kComment;
  std::string name;  // entries of readers that take names
  std::string text;  // the line as kept
};

LineOutcome ClassifyLine(std::string line, const ReaderRules& rules);

// The file name of an entry line. A line that, with trailing blanks and tabs
// removed, ends in one blank and eight hexadecimal digits after some text is
// named by everything before that blank (names may hold blanks); otherwise the
// name is the text before the first blank, or the whole line.
std::string EntryName(std::string_view line);

// The GOOD test: the CRC as eight upper-case hexadecimal digits stands
// anywhere in the line with its ASCII letters upper-cased.
bool LineHoldsCrc(std::string_view line, std::uint32_t crc);

// The CRC a file carries in its own name ("Show - 01 [1A2B3C4D].mkv"): the
// last group of exactly eight hexadecimal digits, either letter case, in
// square brackets or parentheses; none when the name holds no such group.
std::optional<std::string> EmbeddedCrcText(std::string_view name);

// Check-single lookup: the upper-cased name stands in the upper-cased line as
// a whole name, at the start or right after '/' or '\', and followed by a
// blank or the end of the line.
bool LineNamesFile(std::string_view upper_line, std::string_view upper_name);

}  // namespace zelvo
