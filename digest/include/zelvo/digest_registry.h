// Every digest algorithm other than CRC-32, one row each: its names, the tags
// lines write it with, its length, the list names that imply it, the library
// that computes it and the form its reference tool writes. The readers, the
// writers and the tools' texts take what they know of algorithms from here;
// adding one is a row and, for a new library, a backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

// An algorithm: the position of its row in DigestRegistry(). The named values
// are the hand-written rows; BLAKE2b's other lengths (BLAKE2b-8 to
// BLAKE2b-504) get their rows generated after them, reached by name or by
// Blake2bOfSize.
enum class DigestAlgorithm : std::uint16_t {
  kMd5,
  kSha1,
  kSha224,
  kSha256,
  kSha384,
  kSha512,
  kBlake2b,  // BLAKE2b-512
  kXxh32,
  kXxh64,
  kXxh3,  // XXH3, 64 bits
  kXxh128,
  kBlake3,
  kSha3_224,
  kSha3_256,
  kSha3_384,
  kSha3_512,
  kSha512_224,  // SHA-512/224
  kSha512_256,  // SHA-512/256
};

// The library a row's digest comes from.
enum class DigestBackend : std::uint8_t {
  kOpenSsl,  // libcrypto's EVP, by the name in DigestInfo::backend_name
  kXxhash,   // libxxhash: "XXH32", "XXH64", "XXH3_64" or "XXH3_128"
  kLibb2,    // libb2's BLAKE2b ("BLAKE2b"), of the row's length
  kBlake3,   // the BLAKE3 team's C library ("BLAKE3")
};

// How the algorithm's reference tool writes its lines.
enum class DigestWriterForm : std::uint8_t {
  // coreutils (sha256sum, b2sum): `HEX  NAME` or `TAG (NAME) = HEX`; a name
  // holding `\`, LF or CR is escaped and the line marked with a leading `\`.
  kCoreutils,
  // xxhsum: the same two layouts, names as they are (none with LF or CR).
  kXxhsum,
  // xxhsum -H3: as kXxhsum, but only the tagged layout.
  kXxhsumTagged,
  // b3sum, shasum and rhash: as kCoreutils, but only `\` and LF are escaped;
  // their -c knows no `\r`, and a bare CR would end our readers' line, so a
  // name holding CR cannot be written.
  kEscapesNoCr,
};

struct DigestInfo {
  DigestAlgorithm algorithm;
  // The lower-case short name first ("sha256"), then the name people write
  // ("SHA-256"); either is taken in any letter case.
  std::vector<std::string> names;
  // The tags tagged lines carry, the one the reference tool writes first
  // ("SHA256", then OpenSSL 3's "SHA2-256"); read in any letter case.
  std::vector<std::string> tags;
  std::size_t size;  // bytes of the digest (twice that in hexadecimal digits)
  // A list whose name ends in one of these is of this algorithm (".sha256").
  std::vector<std::string> list_extensions;
  // A list of one of these names, with or without ".txt" ("SHA256SUMS").
  std::vector<std::string> list_names;
  DigestBackend backend;
  std::string backend_name;
  DigestWriterForm writer;
  // The reference tool whose lists `writer` follows ("sha256sum", "xxhsum -H2").
  std::string tool;
  // An untagged line of an unnamed list may be this algorithm when its
  // length fits (the rows' order is then the preference).
  bool guessed_by_length = true;
  // A row generated for a family of lengths names the family, the same in
  // each of its rows; the texts that list algorithms name a family once.
  // Empty for the hand-written rows.
  struct Family {
    std::string name;   // "blake2b-N"
    std::string title;  // "BLAKE2b-N"
    std::string tool;   // "b2sum -l N"
    std::string note;   // "N = 8 to 504 in steps of 8"
  } family = {};

  std::string_view name() const { return names.front(); }
  std::string_view title() const { return names.back(); }
  std::string_view tag() const { return tags.front(); }
};

// Every row, in the readers' order of preference where digests of one length
// fit several: MD5 before XXH128, SHA-512 before BLAKE2b, XXH64 before XXH3.
// Row i is DigestAlgorithm(i).
std::span<const DigestInfo> DigestRegistry();
const DigestInfo& DigestInfoOf(DigestAlgorithm algorithm);
// Every algorithm, in the registry's order.
std::vector<DigestAlgorithm> DigestAlgorithms();

// BLAKE2b with a digest of `bytes` (1 to 64: b2sum -l 8 to 512): kBlake2b for
// 64, a generated row for the others; nullopt for any other size.
std::optional<DigestAlgorithm> Blake2bOfSize(std::size_t bytes);

// The rows texts list the algorithms by: every hand-written row, and the
// first row of each family (whose `family` stands for all of it).
std::vector<const DigestInfo*> DigestRowsToList();

// The lower-case short name: "md5", "sha1", ..., "blake2b", "xxh32", ...
std::string_view DigestName(DigestAlgorithm algorithm);
// The tag the reference tool writes in its tagged lines: "MD5", "SHA1", ...,
// "SHA512" (coreutils), "BLAKE2b" (b2sum), "XXH32", ..., "XXH128" (xxhsum).
std::string_view DigestTag(DigestAlgorithm algorithm);
// The length of the digest in bytes (twice that in hexadecimal digits).
std::size_t DigestSize(DigestAlgorithm algorithm);
// The algorithm of one of its names, in any letter case.
std::optional<DigestAlgorithm> DigestFromName(std::string_view name);
// The algorithm of one of its tags, in any letter case.
std::optional<DigestAlgorithm> DigestFromTag(std::string_view tag);

}  // namespace zelvo
