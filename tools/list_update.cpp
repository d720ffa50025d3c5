/*
 * Reads an existing checksum list and works out how new lines can be added to it without changing
 * the old ones. ReadListToUpdate splits the text into lines, detects the format, and lets ReadSfv
 * or ReadDigests collect the names or return a reason for refusal. Both are strict: one line
 * outside the expected form refuses the whole list. Offsets count from the start of the full text,
 * byte order mark included. ReadListFile supplies that text from disk.
 */
#include "list_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_lines.h"
#include "zelvo/file_error.h"
#include "zelvo/line_classifier.h"
#include "zelvo/posix_file.h"

namespace zelvo {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The views point into the text given to SplitLines, so that text must outlive the lines.
struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n", "\r", or empty for a last line without one
  std::size_t next = 0;   // the offset after its line end
};

// The lines as every reader of the suite splits them: at LF, CR LF or a lone CR.
std::vector<Line> SplitLines(std::string_view text, std::size_t start) {
  // For "a\r\nb" from offset 0 this gives "a" with end "\r\n" and next 3, then "b" with an empty
  // end and next 4. Only the last line can have an empty end, and text that ends with a line end
  // gives no extra empty line.
  std::vector<Line> lines;
  std::size_t at = start;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(at), {}, text.size()});
      break;
    }
    const std::size_t length =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(at, end - at), text.substr(end, length), end + length});
    at = end + length;
  }
  return lines;
}

std::string_view TrimmedRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool AllDigits(std::string_view text, bool hexadecimal) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [hexadecimal](char c) {
    return hexadecimal ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                       : std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// "; <size>  HH:MM.SS YYYY-MM-DD <name>", as the writers put it.
bool IsSizeDateLine(std::string_view line) {
  if (!line.starts_with(';')) return false;
  line.remove_prefix(1);
  // find_first_not_of gives npos when only blanks are left; min turns that into the whole length,
  // and the empty rest then fails the size test.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const std::size_t size_end = line.find(' ');
  if (size_end == std::string_view::npos || !AllDigits(line.substr(0, size_end), false)) {
    return false;
  }
  line.remove_prefix(size_end);
  // "  HH:MM.SS YYYY-MM-DD " then the name.
  if (line.size() < 23 || !line.starts_with("  ")) return false;
  const std::string_view time = line.substr(2, 8), date = line.substr(11, 10);
  return AllDigits(time.substr(0, 2), false) && time[2] == ':' &&
         AllDigits(time.substr(3, 2), false) && time[5] == '.' &&
         AllDigits(time.substr(6, 2), false) && line[10] == ' ' &&
         AllDigits(date.substr(0, 4), false) && date[4] == '-' &&
         AllDigits(date.substr(5, 2), false) && date[7] == '-' &&
         AllDigits(date.substr(8, 2), false) && line[21] == ' ';
}

// An SFV entry: a name, one blank and eight hexadecimal digits.
bool IsSfvEntry(std::string_view line) {
  // Trailing blanks and tabs are ignored. The shortest entry is "a 0123ABCD", 10 characters: the
  // blank stands 9 from the end and the digits fill the last 8. A tab before the digits does not
  // pass.
  const std::string_view trimmed = TrimmedRight(line);
  return trimmed.size() >= 10 && trimmed[trimmed.size() - 9] == ' ' &&
         AllDigits(trimmed.substr(trimmed.size() - 8), true);
}

// Collects the entry names and returns a reason at the first line that is neither blank, comment
// nor entry. list.algorithm stays unset, which is what marks an SFV.
std::optional<std::string> ReadSfv(const std::vector<Line>& lines, ListToUpdate& list) {
  for (const Line& line : lines) {
    if (TrimmedRight(line.text).empty()) continue;
    const LineOutcome outcome = ClassifyLine(std::string(line.text), kVerifyRules);
    if (outcome.kind == LineKind::kComment) {
      // Later matches overwrite earlier ones, so the offset ends up just after the last size/date
      // line. Other comments leave it alone.
      if (IsSizeDateLine(line.text)) list.size_dates_end = line.next;
      continue;
    }
    if (outcome.kind != LineKind::kEntry || !IsSfvEntry(line.text)) {
      return "a line that is no SFV line";
    }
    list.names.push_back(outcome.name);
  }
  return std::nullopt;
}

// Settles one algorithm and one tag style for the whole list, and collects the names on the way.
// Every entry is also written anew and compared with the original, so that added lines will look
// like those already there.
std::optional<std::string> ReadDigests(const std::vector<Line>& lines,
                                       const ChecksumListFormat& format,
                                       std::optional<DigestAlgorithm> wanted, ListToUpdate& list) {
  if (format.wrapping != ListWrapping::kNone) return "a signed list";
  list.algorithm = format.named_algorithm;
  std::optional<bool> tagged;
  for (const Line& line : lines) {
    const DigestLine digest = ParseDigestLine(line.text, format.named_algorithm);
    // Only a comment without a note is passed over; one with a note falls through to the refusal
    // below.
    if (digest.kind == DigestLineKind::kComment && digest.note == DigestLineNote::kNone) continue;
    if (digest.kind != DigestLineKind::kEntry) return "a line that is no checksum line";
    // The first line settles the algorithm (-a's where the length fits
    // several); every later line must fit it.
    const auto fits = [&digest](DigestAlgorithm algorithm) {
      return std::find(digest.algorithms.begin(), digest.algorithms.end(), algorithm) !=
             digest.algorithms.end();
    };
    // With nothing settled yet, the first candidate is the fallback. If the digest fits A and B
    // and -a gave B, B is taken; if -a gave something that does not fit, A is.
    DigestAlgorithm algorithm = digest.algorithms.front();
    if (list.algorithm) {
      if (!fits(*list.algorithm)) return "lines of more than one algorithm";
      algorithm = *list.algorithm;
    } else if (wanted && fits(*wanted)) {
      algorithm = *wanted;
    }
    list.algorithm = algorithm;
    const bool this_tagged = !digest.tag.empty();
    if (tagged && *tagged != this_tagged) return "tagged and untagged lines";
    tagged = this_tagged;
    // The layout sfvmake writes, nothing else: one digest, the reference tool's spacing.
    const std::optional<std::string> written =
        DigestLineFor(algorithm, this_tagged, digest.name, digest.digest);
    // The last character of the written line is cut off before comparing, because line.text has no
    // line end. This way a list with CR LF ends can still match.
    if (!written || std::string_view(*written).substr(0, written->size() - 1) != line.text) {
      return "a line that is not in the layout sfvmake writes";
    }
    list.names.push_back(digest.name);
  }
  // Reached without an algorithm only when there was no entry and the format named none; -a must
  // then decide. Such a list counts as untagged.
  if (!list.algorithm) list.algorithm = wanted;
  if (!list.algorithm) return "no line tells its algorithm (give it with -a)";
  list.tagged = tagged.value_or(false);
  return std::nullopt;
}

}  // namespace

std::variant<ListToUpdate, std::string> ReadListToUpdate(std::string_view file_name,
                                                         std::string_view text,
                                                         std::optional<DigestAlgorithm> wanted) {
  // A PAR2 set, a UTF-16 list or any other binary file.
  if (text.find('\0') != std::string_view::npos) return std::string("not a text list");
  // The mark is skipped for the lines, so it does not become part of the first name, but next
  // still counts it.
  const std::size_t start = text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  const std::vector<Line> lines = SplitLines(text, start);
  const ChecksumListFormat format = DetectChecksumList(file_name, text);
  ListToUpdate list;
  // This default holds only for a list without any line end; otherwise the first one found
  // replaces it, even if later lines differ.
  list.line_end = format.kind == ChecksumListKind::kSfv ? "\r\n" : "\n";
  for (const Line& line : lines) {
    if (!line.end.empty()) {
      list.line_end = std::string(line.end);
      break;
    }
  }
  // An empty list counts as ended, so nothing has to be put before its first new line.
  list.ends_with_line_end = lines.empty() || !lines.back().end.empty();
  const std::optional<std::string> refusal = format.kind == ChecksumListKind::kSfv
                                                 ? ReadSfv(lines, list)
                                                 : ReadDigests(lines, format, wanted, list);
  if (refusal) return *refusal;
  return list;
}

std::string ReadListFile(const std::string& path) {
  const posix_file::UniqueFd fd(posix_file::OpenForReading(path));
  struct stat st {};
  // The open descriptor is examined, not the path, so the type checked is that of the very file
  // read below.
  if (::fstat(fd.get(), &st) != 0) throw FileError(errno, path);
  if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, path);
  if (!S_ISREG(st.st_mode)) throw FileError(EINVAL, path);
  std::string text;
  char block[65536];
  for (;;) {
    const std::size_t got = posix_file::ReadFull(fd.get(), block, sizeof block, path);
    text.append(block, got);
    // A block that is not full means the end of the file. A file of exactly 65536 bytes takes a
    // second read, which gets 0.
    if (got < sizeof block) return text;
  }
}

}  // namespace zelvo
