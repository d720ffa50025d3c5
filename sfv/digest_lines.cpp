#include "zelvo/digest_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "hashdeep_lines.h"
#include "hex_text.h"
#include "zelvo/ascii_case.h"
#include "zelvo/openpgp_packet.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;

using hex_text::HexBytes;
using hex_text::HexCrc;
using hex_text::IsAllHex;
using hex_text::IsHex;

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

  if (SameIgnoringCase(tag, "CRC32") && digest.size() == 8 && IsAllHex(digest)) {
    // rhash --bsd --crc32: the CRC-32 alone, checked as an SFV line is.
    std::optional<DigestLine> line = Entry(name, escaped, {}, {}, tag);
    if (line) line->further.crc = HexCrc(digest);
    return line;
  }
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

// The tag of shasum's bits-mode lines, which cannot be checked.
constexpr std::string_view kBitsModeTag = "shasum's bits mode (^)";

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
                                        std::optional<A> named_algorithm,
                                        std::optional<A> section_algorithm) {
  const auto [xxh3_prefix, digits] = TakeHexStart(body);
  if (digits == 0 || digits == body.size()) return std::nullopt;
  const std::string_view hex = body.substr(0, digits);
  std::string_view rest = body.substr(digits);
  char shasum_mode = 0;  // shasum's 'U' (universal newlines) or '^' (bits)
  if (rest.starts_with("  ") || rest.starts_with(" *")) {
    rest.remove_prefix(2);
  } else if (!xxh3_prefix && (rest.starts_with(" U") || rest.starts_with(" ^"))) {
    shasum_mode = rest[1];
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
    // A comment above named the algorithm: it is the likeliest.
    const auto named_above = std::find(algorithms.begin(), algorithms.end(), section_algorithm);
    if (section_algorithm && named_above != algorithms.end()) {
      std::rotate(algorithms.begin(), named_above, named_above + 1);
    }
  }
  if (algorithms.empty() || digits != 2 * DigestSize(algorithms.front())) return std::nullopt;
  if (shasum_mode == '^') {
    // A digest of the file's bits as shasum -0 reads them ('0' and '1' text).
    std::optional<DigestLine> line = Entry(rest, escaped, {}, {}, kBitsModeTag);
    if (line) line->kind = DigestLineKind::kNotSupported;
    return line;
  }
  std::optional<DigestLine> line =
      Entry(rest, escaped, std::move(algorithms), hex, xxh3_prefix ? "XXH3" : "");
  if (!line) return line;
  line->further.universal_newlines = shasum_mode == 'U';
  // Eight digits in a list its name does not tie to XXH32: rhash --simple
  // --crc32 writes them too.
  if (digits == 8 && !named_algorithm) {
    line->further.crc = HexCrc(hex);
    line->further.crc_or_digest = true;
  }
  return line;
}

// The digest a column of rhash's name-first lines holds: a CRC-32 for eight
// digits, else every algorithm of its length (the file's own first).
std::optional<ListedDigest> ColumnDigest(std::string_view hex, std::optional<A> named_algorithm) {
  ListedDigest column;
  if (named_algorithm && hex.size() == 2 * DigestSize(*named_algorithm)) {
    column.algorithms = {*named_algorithm};
  } else {
    column.algorithms = AlgorithmsOfLength(hex.size());
  }
  if (column.algorithms.empty()) return std::nullopt;
  column.digest = HexBytes(hex);
  return column;
}

// rhash's lines that put the name first: "NAME  HEX  HEX" (its default with
// several algorithms) and "NAME HEX HEX" (--sfv with --md5 and the like):
// every column of hexadecimal digits at the end, each of a digest's length
// or a CRC-32's. A line of a name and one CRC-32 is an SFV line, not this.
std::optional<DigestLine> ParseNameFirst(std::string_view body, std::optional<A> named_algorithm) {
  std::vector<std::string_view> columns;  // from the end
  std::string_view rest = body;
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  for (;;) {
    std::size_t start = rest.size();
    while (start > 0 && IsHex(rest[start - 1])) --start;
    const std::size_t digits = rest.size() - start;
    if (digits == 0 || start == 0 || rest[start - 1] != ' ') break;
    if (digits != 8 && AlgorithmsOfLength(digits).empty() &&
        !(named_algorithm && digits == 2 * DigestSize(*named_algorithm))) {
      break;
    }
    columns.push_back(rest.substr(start));
    rest.remove_suffix(digits);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  }
  // A name ending in '=' is a tagged line's broken shape, not a name.
  if (columns.empty() || rest.empty() || rest.back() == '=') return std::nullopt;
  if (columns.size() == 1 && columns.front().size() == 8) return std::nullopt;  // an SFV line
  std::optional<DigestLine> line = Entry(rest, false, {}, {}, "");
  if (!line) return line;
  for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
    if (column->size() == 8) {
      line->further.crc = HexCrc(*column);
      continue;
    }
    std::optional<ListedDigest> digest = ColumnDigest(*column, named_algorithm);
    if (!digest) return std::nullopt;
    if (line->algorithms.empty()) {
      line->algorithms = std::move(digest->algorithms);
      line->digest = std::move(digest->digest);
    } else {
      line->further.digests.push_back(std::move(*digest));
    }
  }
  if (line->algorithms.empty()) return std::nullopt;  // CRC-32s alone
  return line;
}

bool IsCommentLine(std::string_view line) {
  return line.empty() || line[0] == '#' || line[0] == ';';
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The algorithm a comment names for the lines below it: "# SHA512 HASH",
// "# BLAKE2B HASH" (Gentoo's DIGESTS files).
std::optional<A> AlgorithmOfSectionComment(std::string_view line) {
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  const auto word = [&line]() {
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view found = line.substr(0, end);
    line.remove_prefix(end);
    return found;
  };
  const std::string_view tag = word();
  if (!SameIgnoringCase(word(), "HASH") || !word().empty()) return std::nullopt;
  return DigestFromTag(tag);
}

bool StartsWithLine(std::string_view line, std::string_view armor) {
  return line.starts_with(armor) && IsBlankLine(line.substr(armor.size()));
}

constexpr std::string_view kSignedMessageBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureBegin = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kSignatureEnd = "-----END PGP SIGNATURE-----";

// What the first line that holds more than blanks tells of a list's wrapping.
ListWrapping WrappingOfFirstLine(std::string_view line) {
  if (StartsWithLine(line, kSignedMessageBegin)) return ListWrapping::kClearSigned;
  if (StartsWithLine(line, kSignatureBegin)) return ListWrapping::kSignatureOnly;
  if (line.starts_with("untrusted comment:")) return ListWrapping::kSignify;
  return ListWrapping::kNone;
}

LineReaderOptions DigestReading() {
  LineReaderOptions options;
  options.max_kept = kDigestLineByteLimit + 1;  // one more tells a line that was too long
  options.bare_lf_ends_line = true;
  options.skip_byte_order_mark = true;
  return options;
}

// An SFV line: a name, a blank and eight hexadecimal digits at its end.
bool FitsSfvLine(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.size() > 9 && IsAllHex(line.substr(line.size() - 8)) && line[line.size() - 9] == ' ';
}

// What makes an unnamed file a digest list: a tagged line; 32 or more
// hexadecimal digits (or XXH3_ and digits) and then a blank, a tab or " *";
// 8 or 16 digits and then two blanks or " *" (xxhsum -H0, -H1, rhash
// --simple --crc32); rhash's name-first columns. A line
// that fits an SFV line too is an SFV's.
bool LooksLikeDigestLine(std::string_view line) {
  std::string_view body = line;
  if (body.starts_with('\\')) body.remove_prefix(1);
  if (ParseTagged(body, false)) return true;
  if (!FitsSfvLine(line) && ParseNameFirst(line, std::nullopt)) return true;
  const auto [xxh3_prefix, digits] = TakeHexStart(body);
  if (digits == 0 || digits == body.size()) return false;
  const std::string_view rest = body.substr(digits);
  if (digits >= 32 || xxh3_prefix) return rest[0] == ' ' || rest[0] == '\t';
  return (digits == 8 || digits == 16) && (rest.starts_with("  ") || rest.starts_with(" *")) &&
         !FitsSfvLine(line);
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

namespace {

DigestLine ParseLine(std::string_view text, std::optional<DigestAlgorithm> named_algorithm,
                     std::optional<DigestAlgorithm> section_algorithm) {
  const auto finish = [&](std::optional<DigestLine> line) {
    DigestLine out = line ? std::move(*line) : DigestLine{};
    out.text.assign(text);
    if (!line && !IsCommentLine(text) && !IsBlankLine(text)) {
      out.note = DigestLineNote::kNotAChecksumLine;
    }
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
  if (std::optional<DigestLine> untagged =
          ParseUntagged(body, escaped, named_algorithm, section_algorithm)) {
    return finish(std::move(untagged));
  }
  if (!tagged) {
    if (std::optional<DigestLine> name_first = ParseNameFirst(text, named_algorithm)) {
      return finish(std::move(name_first));
    }
  }
  return finish(std::move(tagged));
}

// Hands out a first block of bytes already read, then the rest of a source.
class ResumedSource : public ByteSource {
 public:
  ResumedSource(std::string_view first, ByteSource& rest) : first_(first), rest_(rest) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (first_.empty()) return rest_.Read(buffer, size);
    const std::size_t n = std::min(size, first_.size());
    std::memcpy(buffer, first_.data(), n);
    first_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view first_;
  ByteSource& rest_;
};

// DetectChecksumList over `source`, read to the first line that tells.
ChecksumListFormat DetectFromSource(std::string_view file_name, std::string_view head,
                                    ByteSource& source) {
  ChecksumListFormat format;
  std::string_view base = file_name;
  if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos) {
    base.remove_prefix(slash + 1);
  }
  if (EndsWithIgnoringCase(base, ".sfv")) return format;
  format.named_algorithm = AlgorithmOfListName(base);
  const bool named = format.named_algorithm.has_value();
  if (StartsWithOpenPgpSignature(head)) {
    format.kind = ChecksumListKind::kDigest;
    format.wrapping = ListWrapping::kSignatureOnly;
    return format;
  }

  std::optional<ListWrapping> wrapping;
  DigestLineReader reader(source, format);
  DigestLine line;
  while (reader.Next(line)) {
    if (!wrapping) {
      if (IsBlankLine(line.text)) continue;
      wrapping = WrappingOfFirstLine(line.text);
      if (*wrapping != ListWrapping::kNone) {
        // A signed list: read again, unwrapped, from its start.
        format.kind = ChecksumListKind::kDigest;
        format.wrapping = *wrapping;
        return format;
      }
    }
    if (IsHashdeepHeader(line.text)) {
      format.kind = ChecksumListKind::kDigest;
      return format;
    }
    if (line.kind == DigestLineKind::kComment && line.note == DigestLineNote::kNone) continue;
    if (!named && !LooksLikeDigestLine(line.text)) return format;  // an SFV
    format.kind = ChecksumListKind::kDigest;
    return format;
  }
  if (named) format.kind = ChecksumListKind::kDigest;
  return format;
}

}  // namespace

DigestLine ParseDigestLine(std::string_view text, std::optional<DigestAlgorithm> named_algorithm) {
  return ParseLine(text, named_algorithm, std::nullopt);
}

ChecksumListFormat DetectChecksumList(std::string_view file_name, std::string_view text) {
  MemoryByteSource bytes(text);
  return DetectFromSource(file_name, text, bytes);
}

ChecksumListFormat DetectChecksumListFile(const std::string& path, int folder) {
  if (EndsWithIgnoringCase(path, ".sfv")) return {};
  FileByteSource file(path, folder);
  // The first bytes tell a binary signature; the lines are read on from them.
  std::string head(64, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::size_t n = file.Read(head.data() + got, head.size() - got);
    if (n == 0) break;
    got += n;
  }
  head.resize(got);
  ResumedSource source(head, file);
  return DetectFromSource(path, head, source);
}

bool IsChecksumListContent(std::string_view file_name, std::string_view head) {
  if (IsChecksumListName(file_name)) return true;
  if (StartsWithOpenPgpSignature(head)) return false;
  MemoryByteSource bytes(head);
  DigestLineReader reader(bytes, std::nullopt);
  for (DigestLine line; reader.Next(line);) {
    if (IsBlankLine(line.text) || IsCommentLine(line.text)) continue;
    if (line.text.find('\0') != std::string::npos) return false;  // a binary file
    const ListWrapping wrapping = WrappingOfFirstLine(line.text);
    if (wrapping != ListWrapping::kNone) return wrapping != ListWrapping::kSignatureOnly;
    return IsHashdeepHeader(line.text) || LooksLikeDigestLine(line.text) || FitsSfvLine(line.text);
  }
  return false;
}

DigestLineReader::DigestLineReader(ByteSource& source,
                                   std::optional<DigestAlgorithm> named_algorithm,
                                   ListWrapping wrapping)
    : text_(source),
      lines_(text_, DigestReading()),
      named_algorithm_(named_algorithm),
      wrapping_(wrapping) {}

bool DigestLineReader::Unwrap(std::string_view& line, DigestLineNote& note) {
  switch (wrapping_) {
    case ListWrapping::kNone:
      return true;
    case ListWrapping::kSignatureOnly:
      return false;
    case ListWrapping::kSignify: {
      // "untrusted comment:" (and minisign's "trusted comment:"), then a base64 line.
      const bool comment =
          line.starts_with("untrusted comment:") || line.starts_with("trusted comment:");
      const bool signature = after_signify_comment_;
      after_signify_comment_ = comment;
      return !comment && !signature;
    }
    case ListWrapping::kClearSigned:
      break;
  }
  switch (part_) {
    case Part::kBefore:
    case Part::kAfter:
      if (part_ == Part::kBefore && StartsWithLine(line, kSignedMessageBegin)) {
        part_ = Part::kArmorHeaders;
        return false;
      }
      if (IsBlankLine(line)) return false;
      note = DigestLineNote::kOutsideSignedPart;
      return true;
    case Part::kArmorHeaders:  // "Hash: SHA256" and the like, up to an empty line
      if (line.empty()) part_ = Part::kSigned;
      return false;
    case Part::kSigned:
      if (StartsWithLine(line, kSignatureBegin)) {
        part_ = Part::kSignature;
        return false;
      }
      if (line.starts_with("- ")) line.remove_prefix(2);  // dash-escaped
      return true;
    case Part::kSignature:
      if (StartsWithLine(line, kSignatureEnd)) part_ = Part::kAfter;
      return false;
  }
  return false;
}

bool DigestLineReader::Next(DigestLine& line) {
  for (;;) {
    if (!lines_.Next(buffer_)) return false;
    ++line_number_;
    std::string_view text = buffer_;
    DigestLineNote note = DigestLineNote::kNone;
    if (!Unwrap(text, note)) continue;
    if (note != DigestLineNote::kNone) {
      line = DigestLine{};
      line.text.assign(text);
      line.note = note;
      return true;
    }
    if (const std::optional<A> named = AlgorithmOfSectionComment(text)) section_algorithm_ = named;
    if (text.starts_with("%%%% ")) {
      // hashdeep's header: its columns are the form of the lines below.
      if (std::optional<HashdeepColumns> columns = HashdeepColumnsOf(text)) {
        hashdeep_ = std::make_shared<HashdeepColumns>(std::move(*columns));
      }
      line = DigestLine{};
      line.text.assign(text);
      if (!hashdeep_ && !IsHashdeepHeader(text)) line.note = DigestLineNote::kNotAChecksumLine;
      return true;
    }
    if (hashdeep_ && !IsCommentLine(text) && !IsBlankLine(text)) {
      std::optional<DigestLine> entry = ParseHashdeepLine(text, *hashdeep_);
      line = entry ? std::move(*entry) : DigestLine{};
      line.text.assign(text);
      if (!entry) line.note = DigestLineNote::kNotAChecksumLine;
      return true;
    }
    line = ParseLine(text, named_algorithm_, section_algorithm_);
    line.section_named = line.kind == DigestLineKind::kEntry && line.algorithms.size() > 1 &&
                         line.algorithms.front() == section_algorithm_;
    return true;
  }
}

}  // namespace zelvo
