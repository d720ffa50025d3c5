#include "zelvo/digest_lines.h"

#include <algorithm>

#include "zelvo/ascii_case.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c <= '9') return c - '0';
  return AsciiLowerChar(c) - 'a' + 10;
}

bool IsAllHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsHex);
}

DigestBytes HexBytes(std::string_view hex) {
  DigestBytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
  }
  return bytes;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters, digits and the marks tags are written with ("SHA2-256",
// "SHA2-512/256", "BLAKE2b-512").
bool IsTagChar(char c) {
  return IsAsciiAlnum(c) || c == '-' || c == '_' || c == '/';
}

// Every algorithm guessed by length whose digest has `digits` hexadecimal
// digits, in the registry's order (the likeliest in release folders first).
std::vector<A> AlgorithmsOfLength(std::size_t digits) {
  std::vector<A> algorithms;
  for (const DigestInfo& row : DigestRegistry()) {
    if (row.guessed_by_length && 2 * row.size == digits) algorithms.push_back(row.algorithm);
  }
  return algorithms;
}

// Undoes coreutils' escapes (`\\`, `\n`, `\r`); none when another byte
// follows a backslash (coreutils rejects such a line too).
std::optional<std::string> Unescaped(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      out += name[i];
      continue;
    }
    if (++i == name.size()) return std::nullopt;
    switch (name[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The name as a line writes it, escapes undone when the line is escaped;
// nullopt when they are broken.
std::optional<std::string> LineName(std::string_view name, bool escaped) {
  if (escaped) return Unescaped(name);
  return std::string(name);
}

// An entry, or nullopt when the name is empty or its escapes are broken.
std::optional<DigestLine> Entry(std::string_view name, bool escaped, std::vector<A> algorithms,
                                std::string_view hex, std::string_view tag) {
  std::optional<std::string> plain = LineName(name, escaped);
  if (!plain || plain->empty()) return std::nullopt;
  DigestLine line;
  line.name = std::move(*plain);
  line.kind = DigestLineKind::kEntry;
  line.algorithms = std::move(algorithms);
  line.digest = HexBytes(hex);
  line.tag.assign(tag);
  return line;
}

// `ALGO (name) = digest` and `ALGO(name)= digest`, after any leading `\`.
std::optional<DigestLine> ParseTagged(std::string_view body, bool escaped) {
  std::size_t tag_end = 0;
  while (tag_end < body.size() && IsTagChar(body[tag_end])) ++tag_end;
  if (tag_end == 0 || !IsAsciiAlnum(body[0])) return std::nullopt;
  const std::string_view tag = body.substr(0, tag_end);
  std::size_t open = tag_end;
  while (open < body.size() && body[open] == ' ') ++open;
  if (open == body.size() || body[open] != '(') return std::nullopt;

  // From the end: the digest, one blank, '=', optional blanks, ')'.
  std::size_t digest_start = body.size();
  while (digest_start > open && IsAsciiAlnum(body[digest_start - 1])) --digest_start;
  const std::string_view digest = body.substr(digest_start);
  if (digest.empty() || digest_start < open + 4) return std::nullopt;
  std::size_t at = digest_start - 1;
  if (body[at] != ' ' || body[at - 1] != '=') return std::nullopt;
  at -= 1;
  while (at > open + 1 && body[at - 1] == ' ') --at;
  if (body[at - 1] != ')' || at - 1 <= open) return std::nullopt;
  const std::string_view name = body.substr(open + 1, at - 1 - (open + 1));

  std::optional<A> algorithm = DigestFromTag(tag);
  if (algorithm == A::kBlake2b && IsAllHex(digest) && digest.size() % 2 == 0) {
    // A bare "BLAKE2b" tag before a shorter digest can only mean that length
    // (b2sum writes "BLAKE2b-256").
    if (const std::optional<A> sized = Blake2bOfSize(digest.size() / 2)) algorithm = sized;
  }
  if (algorithm && IsAllHex(digest) && digest.size() == 2 * DigestSize(*algorithm)) {
    return Entry(name, escaped, {*algorithm}, digest, tag);
  }
  // A known tag with a digest of the wrong length fits no form.
  if (algorithm) return std::nullopt;
  // The name too: a checker says which file it could not check.
  std::optional<DigestLine> line = Entry(name, escaped, {}, {}, tag);
  if (!line) return std::nullopt;
  line->kind = DigestLineKind::kNotSupported;
  return line;
}

struct HexStart {
  bool xxh3_prefix = false;
  std::size_t digits = 0;
};

// Takes an `XXH3_` prefix off `body` when it has one, and counts the
// hexadecimal digits that begin what is left.
HexStart TakeHexStart(std::string_view& body) {
  HexStart start;
  if (body.size() > 5 && SameIgnoringCase(body.substr(0, 5), "XXH3_")) {
    start.xxh3_prefix = true;
    body.remove_prefix(5);
  }
  while (start.digits < body.size() && IsHex(body[start.digits])) ++start.digits;
  return start;
}

// `HEX  name`, `HEX *name`, `HEX name`, `HEX<tab>name`, `XXH3_HEX  name`.
std::optional<DigestLine> ParseUntagged(std::string_view body, bool escaped,
                                        std::optional<A> named_algorithm) {
  const auto [xxh3_prefix, digits] = TakeHexStart(body);
  if (digits == 0 || digits == body.size()) return std::nullopt;
  const std::string_view hex = body.substr(0, digits);
  std::string_view rest = body.substr(digits);
  if (rest.starts_with("  ") || rest.starts_with(" *")) {
    rest.remove_prefix(2);
  } else if (rest[0] == ' ' || rest[0] == '\t') {
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }

  std::vector<A> algorithms;
  if (xxh3_prefix) {
    algorithms = {A::kXxh3};
  } else if (named_algorithm == A::kBlake2b && digits % 2 == 0 && Blake2bOfSize(digits / 2)) {
    // A list named for BLAKE2b holds any length b2sum -l writes; b2sum -c
    // takes the length from the digest.
    algorithms = {*Blake2bOfSize(digits / 2)};
  } else if (named_algorithm) {
    algorithms = {*named_algorithm};
  } else {
    algorithms = AlgorithmsOfLength(digits);
  }
  if (algorithms.empty() || digits != 2 * DigestSize(algorithms.front())) return std::nullopt;
  return Entry(rest, escaped, std::move(algorithms), hex, xxh3_prefix ? "XXH3" : "");
}

bool IsCommentLine(std::string_view line) {
  return line.empty() || line[0] == '#' || line[0] == ';';
}

LineReaderOptions DigestReading() {
  LineReaderOptions options;
  options.max_kept = kDigestLineByteLimit + 1;  // one more tells a line that was too long
  options.bare_lf_ends_line = true;
  options.skip_byte_order_mark = true;
  return options;
}

// A tagged line, or 32 or more hexadecimal digits (or XXH3_ and digits) and
// then a blank, a tab or " *": what makes an unnamed file a digest list.
bool LooksLikeDigestLine(std::string_view line) {
  std::string_view body = line;
  if (body.starts_with('\\')) body.remove_prefix(1);
  if (ParseTagged(body, false)) return true;
  const auto [xxh3_prefix, digits] = TakeHexStart(body);
  if (digits < (xxh3_prefix ? 1 : 32) || digits == body.size()) return false;
  return body[digits] == ' ' || body[digits] == '\t';
}

}  // namespace

std::optional<DigestAlgorithm> AlgorithmOfListName(std::string_view file_name) {
  if (const std::size_t slash = file_name.rfind('/'); slash != std::string_view::npos) {
    file_name.remove_prefix(slash + 1);
  }
  std::string_view stem = file_name;
  if (EndsWithIgnoringCase(stem, ".txt")) stem.remove_suffix(4);
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) {
      if (file_name.size() > extension.size() && EndsWithIgnoringCase(file_name, extension)) {
        return row.algorithm;
      }
    }
  }
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& name : row.list_names) {
      if (SameIgnoringCase(stem, name)) return row.algorithm;
    }
  }
  return std::nullopt;
}

bool IsChecksumListName(std::string_view file_name) {
  return EndsWithIgnoringCase(file_name, ".sfv") || AlgorithmOfListName(file_name).has_value();
}

DigestLine ParseDigestLine(std::string_view text, std::optional<DigestAlgorithm> named_algorithm) {
  const auto finish = [&](std::optional<DigestLine> line) {
    DigestLine out = line ? std::move(*line) : DigestLine{};
    out.text.assign(text);
    return out;
  };
  if (IsCommentLine(text) || text.size() > kDigestLineByteLimit) return finish(std::nullopt);
  std::string_view body = text;
  const bool escaped = body.starts_with('\\');
  if (escaped) body.remove_prefix(1);
  std::optional<DigestLine> tagged = ParseTagged(body, escaped);
  if (tagged && tagged->kind == DigestLineKind::kEntry) return finish(std::move(tagged));
  // An untagged line whose name looks like the rest of a tagged one
  // ("HEX  (a) = b") is untagged: no tag is made of hexadecimal digits alone.
  if (std::optional<DigestLine> untagged = ParseUntagged(body, escaped, named_algorithm)) {
    return finish(std::move(untagged));
  }
  return finish(std::move(tagged));
}

ChecksumListFormat DetectChecksumList(std::string_view file_name, std::string_view head) {
  ChecksumListFormat format;
  std::string_view base = file_name;
  if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos) {
    base.remove_prefix(slash + 1);
  }
  if (EndsWithIgnoringCase(base, ".sfv")) return format;
  format.named_algorithm = AlgorithmOfListName(base);
  const bool named = format.named_algorithm.has_value();

  MemoryByteSource bytes(head);
  Utf16TextSource text(bytes);
  LineReader lines(text, DigestReading());
  std::string line;
  while (lines.Next(line)) {
    if (IsCommentLine(line)) continue;
    if (!named && !LooksLikeDigestLine(line)) return format;  // an SFV
    format.kind = ChecksumListKind::kDigest;
    return format;
  }
  if (named) format.kind = ChecksumListKind::kDigest;
  return format;
}

ChecksumListFormat DetectChecksumListFile(const std::string& path) {
  if (EndsWithIgnoringCase(path, ".sfv")) return {};
  FileByteSource file(path);
  std::string head(kChecksumListHeadBytes, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::size_t n = file.Read(head.data() + got, head.size() - got);
    if (n == 0) break;
    got += n;
  }
  head.resize(got);
  return DetectChecksumList(path, head);
}

DigestLineReader::DigestLineReader(ByteSource& source,
                                   std::optional<DigestAlgorithm> named_algorithm)
    : text_(source), lines_(text_, DigestReading()), named_algorithm_(named_algorithm) {}

bool DigestLineReader::Next(DigestLine& line) {
  if (!lines_.Next(buffer_)) return false;
  line = ParseDigestLine(buffer_, named_algorithm_);
  return true;
}

}  // namespace zelvo
