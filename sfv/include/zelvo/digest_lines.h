// Digest lists next to SFV files: SHA256SUMS, .md5 files of Windows tools,
// .sha512, b2sum, b3sum, rhash, shasum and xxhsum output. This reader tells which kind a file is
// and turns its lines into outcomes (data); it never prints and opens nothing.
//
// Line forms read:
//   untagged  [\]HEX  NAME   HEX *NAME   HEX NAME   HEX<tab>NAME   XXH3_HEX  NAME
//   tagged    [\]ALGO (NAME) = HEX       ALGO(NAME)= HEX   (BSD, coreutils --tag,
//             OpenSSL, xxhsum, rhash --bsd, shasum --tag; CRC32 (NAME) = HEX)
//   name first  NAME  HEX  HEX ...  NAME HEX  (rhash's columns and its --sfv with digests)
//   shasum    HEX UNAME (universal newlines), HEX ^NAME (bits: not checked)
//   hashdeep  SIZE,HEX,...,NAME under its "%%%% size,md5,..." header
// A leading `\` means the name holds coreutils' escapes `\\`, `\n` and `\r`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/line_reader.h"
#include "zelvo/utf16_text_source.h"

namespace zelvo {

enum class ChecksumListKind {
  kSfv,     // CRC-32 lines, read by the SFV readers
  kDigest,  // digest lines, read by DigestLineReader
  kPar2,    // a PAR2 index (IsPar2IndexName), read by ReadPar2Index; never told by content
};

// How a list's lines are wrapped, told by the file's content.
enum class ListWrapping {
  kNone,
  // OpenPGP clear-signed text: only the signed part holds the list; its
  // armor, its "Hash:" headers and the signature block are no entries.
  kClearSigned,
  // A signify or minisign file: "untrusted comment:" lines and the base64
  // line after each are no entries (OpenBSD's SHA256.sig holds its list).
  kSignify,
  // Only an OpenPGP signature (armored or binary): no list at all.
  kSignatureOnly,
};

struct ChecksumListFormat {
  ChecksumListKind kind = ChecksumListKind::kSfv;
  ListWrapping wrapping = ListWrapping::kNone;
  // The algorithm the file's name gives (extension or *SUMS name); untagged
  // lines of the file use it. Pass it to DigestLineReader.
  std::optional<DigestAlgorithm> named_algorithm;
};

// The algorithm a digest file's name gives: the list extensions (".md5",
// ".sha256", ".sha3-256", ".b2", ".b3", ".xxh128", ...) and list names with or
// without ".txt" ("SHA256SUMS", "B2SUMS", "B3SUMS", ...) of the digest
// registry's rows, all in any letter case. `file_name` may be a path. A list
// named for BLAKE2b (BLAKE2b-512) holds lines of every BLAKE2b length: the
// reader takes each from its digest.
std::optional<DigestAlgorithm> AlgorithmOfListName(std::string_view file_name);

// A checksum file by its name alone: one of the patterns of list_names.h that
// needs no look inside (".sfv", ".sha256", "SHA256SUMS", "CHECKSUM", ...).
// `file_name` may be a path.
bool IsChecksumListName(std::string_view file_name);

// Which reader a file needs. A name ending in ".sfv" (any case) is an SFV; a
// signed or wrapped file (ListWrapping, told by its first line) and a name
// AlgorithmOfListName knows are digest files; any other file is a digest
// file when its first line that is neither empty nor a comment is a digest
// line (tagged, or 32 or more hexadecimal digits then a blank, a tab or " *"),
// and an SFV otherwise. `text` is the file, or its start (a last line cut off
// there is judged as it stands); a UTF-8 or UTF-16 byte-order mark is handled
// as the reader does.
ChecksumListFormat DetectChecksumList(std::string_view file_name, std::string_view text);

// DetectChecksumList for the file at `path`: a name ending in ".sfv" is an SFV
// without a look inside; any other file is read up to its first line that is
// neither empty nor a comment, however long its comment header. Throws
// FileError when the file cannot be opened or read. A relative `path` is
// found in the open folder `folder`.
ChecksumListFormat DetectChecksumListFile(const std::string& path, int folder = AT_FDCWD);

// Whether a file given among others is a checksum list to check them
// against: its name says so (IsChecksumListName), or `head`, its first bytes,
// reads as one: its first line that is neither empty nor a comment is an SFV
// line, a digest line DetectChecksumList knows, hashdeep's header or the start
// of a signed list. A lone signature is none.
bool IsChecksumListContent(std::string_view file_name, std::string_view head);

enum class DigestLineKind {
  kEntry,         // names a file and the digest it should have
  kComment,       // empty, "#" or ";" first, or a line that is no entry (see `note`)
  kNotSupported,  // a digest line of an algorithm this suite cannot compute
};

// Why a comment line holds no entry, where a checker should say so.
enum class DigestLineNote {
  kNone,               // a comment, a blank line, the wrapping of a signed list
  kNotAChecksumLine,   // text that fits no line form
  kOutsideSignedPart,  // text before or after the signed part of a signed list
};

// One more digest a line lists, in one of `algorithms`.
struct ListedDigest {
  std::vector<DigestAlgorithm> algorithms;  // the likeliest first
  DigestBytes digest;
};

// What a line lists beyond its one digest; empty for nearly every line.
struct FurtherChecks {
  // rhash's and hashdeep's further columns: each must match too.
  std::vector<ListedDigest> digests;
  // A CRC-32 the line lists (rhash's "CRC32 (NAME) = HEX", its CRC column).
  std::optional<std::uint32_t> crc;
  // `crc` is another reading of the line's own digest, not a further check:
  // eight digits alone are XXH32 (xxhsum -H0) or CRC-32 (rhash --simple).
  bool crc_or_digest = false;
  // The file's size in bytes (hashdeep).
  std::optional<std::uint64_t> size;
  // shasum -U: the digests are of the file with CR LF and CR read as LF (a
  // way to read the file rather than a check: empty() leaves it out).
  bool universal_newlines = false;

  bool empty() const { return digests.empty() && !crc && !size; }
};

struct DigestLine {
  DigestLineKind kind = DigestLineKind::kComment;
  // kEntry, kNotSupported: the file name, escapes undone (bytes; UTF-8 when
  // the file was UTF-16).
  std::string name;
  // kEntry: the algorithms the digest may be in, the likeliest first. More
  // than one only when neither a tag nor the file's name tells and the length
  // fits several (16 digits: XXH64, XXH3; 32: MD5, XXH128; 64: SHA-256,
  // BLAKE3, SHA3-256, ...). DigestListJudge decides which to try first.
  std::vector<DigestAlgorithm> algorithms;
  // kEntry: the first of `algorithms` is the one a comment above names
  // ("# SHA512 HASH"), not only the likeliest by length.
  bool section_named = false;
  // kEntry: the digest's bytes, in the order the line prints them. Both
  // this and `algorithms` are empty for a line of a CRC-32 alone
  // (further.crc holds it).
  DigestBytes digest;
  // kEntry: what else the line lists.
  FurtherChecks further;
  // The algorithm as the line writes it: the tag of a tagged line (kEntry,
  // kNotSupported), empty for untagged lines; for kNotSupported, what cannot
  // be checked.
  std::string tag;
  // The line as read, without its line end.
  std::string text;
  // kComment: whether a checker should report the line.
  DigestLineNote note = DigestLineNote::kNone;
};

// Judges one line (without its line end). `named_algorithm` is the file's,
// from AlgorithmOfListName.
DigestLine ParseDigestLine(std::string_view line,
                           std::optional<DigestAlgorithm> named_algorithm = std::nullopt);

// Bytes of a line that are kept; a longer line fits no form (a comment).
inline constexpr std::size_t kDigestLineByteLimit = 65536;

struct HashdeepColumns;

// Reads a digest file line by line through the shared line reader: a UTF-8
// byte-order mark is skipped, a UTF-16 file (byte-order mark FF FE or FE FF)
// is read as UTF-8, lines end at LF or CR LF (and, as in every reader of the
// suite, at a lone CR; a byte 0x1A ends the file). A signed list yields the
// entries of its signed part only, dash-escaping undone; its other text is
// comments (noted kOutsideSignedPart where it holds more than blanks). A
// comment naming an algorithm ("# SHA512 HASH", as Gentoo writes) makes it the
// likeliest for the untagged lines below it, where the name gives none.
class DigestLineReader {
 public:
  DigestLineReader(ByteSource& source, std::optional<DigestAlgorithm> named_algorithm,
                   ListWrapping wrapping = ListWrapping::kNone);
  // The reader a detected file needs.
  DigestLineReader(ByteSource& source, const ChecksumListFormat& format)
      : DigestLineReader(source, format.named_algorithm, format.wrapping) {}
  // The line reader holds on to text_: neither may move.
  DigestLineReader(const DigestLineReader&) = delete;
  DigestLineReader& operator=(const DigestLineReader&) = delete;
  // The next line's outcome; false at the end. Throws FileError when the
  // source does.
  bool Next(DigestLine& line);
  // The bytes of text used up so far (every line handed over and its line
  // end; for a UTF-16 file, bytes of its UTF-8 text): a reader's progress.
  std::uint64_t bytes_consumed() const { return lines_.bytes_consumed(); }
  // The number, from 1, of the line Next last handed over (wrapping lines count).
  std::uint64_t line_number() const { return line_number_; }

 private:
  // Where a clear-signed list's reading stands.
  enum class Part { kBefore, kArmorHeaders, kSigned, kSignature, kAfter };
  // The line's text as the list holds it, with `note` set for text that is
  // no entry whatever it holds; false when the line is no part of the list.
  bool Unwrap(std::string_view& line, DigestLineNote& note);

  Utf16TextSource text_;
  LineReader lines_;
  std::optional<DigestAlgorithm> named_algorithm_;
  ListWrapping wrapping_;
  Part part_ = Part::kBefore;
  bool after_signify_comment_ = false;
  std::optional<DigestAlgorithm> section_algorithm_;  // from a "# ALGO HASH" comment
  std::shared_ptr<const HashdeepColumns> hashdeep_;   // a hashdeep list's columns
  std::string buffer_;
  std::uint64_t line_number_ = 0;
};

}  // namespace zelvo
