#include "zelvo/digest_registry.h"

#include <algorithm>
#include <stdexcept>

#include "zelvo/ascii_case.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;
using B = DigestBackend;
using W = DigestWriterForm;

// One row an algorithm, in the order of DigestAlgorithm: the algorithm, its
// names, its tags, its length in bytes, the list extensions and list names
// that imply it, its backend and the backend's name for it, its writer's form
// and that writer's tool. A family of lengths appends its generated rows
// after these in Rows().
std::vector<DigestInfo> HandRows() {
  return {
      {A::kMd5,
       {"md5", "MD5"},
       {"MD5"},
       16,
       {".md5"},
       {"MD5SUMS"},
       B::kOpenSsl,
       "MD5",
       W::kCoreutils,
       "md5sum"},
      {A::kSha1,
       {"sha1", "SHA-1"},
       {"SHA1"},
       20,
       {".sha1"},
       {"SHA1SUMS"},
       B::kOpenSsl,
       "SHA1",
       W::kCoreutils,
       "sha1sum"},
      {A::kSha224,
       {"sha224", "SHA-224"},
       {"SHA224", "SHA2-224"},
       28,
       {".sha224"},
       {"SHA224SUMS"},
       B::kOpenSsl,
       "SHA2-224",
       W::kCoreutils,
       "sha224sum"},
      {A::kSha256,
       {"sha256", "SHA-256"},
       {"SHA256", "SHA2-256"},
       32,
       {".sha256"},
       {"SHA256SUMS"},
       B::kOpenSsl,
       "SHA2-256",
       W::kCoreutils,
       "sha256sum"},
      {A::kSha384,
       {"sha384", "SHA-384"},
       {"SHA384", "SHA2-384"},
       48,
       {".sha384"},
       {"SHA384SUMS"},
       B::kOpenSsl,
       "SHA2-384",
       W::kCoreutils,
       "sha384sum"},
      {A::kSha512,
       {"sha512", "SHA-512"},
       {"SHA512", "SHA2-512"},
       64,
       {".sha512"},
       {"SHA512SUMS"},
       B::kOpenSsl,
       "SHA2-512",
       W::kCoreutils,
       "sha512sum"},
      {A::kBlake2b,
       {"blake2b", "BLAKE2b-512"},
       {"BLAKE2b", "BLAKE2b-512"},
       64,
       {".b2"},
       {"B2SUMS"},
       B::kOpenSsl,
       "BLAKE2B-512",
       W::kCoreutils,
       "b2sum"},
      {A::kXxh32,
       {"xxh32", "XXH32"},
       {"XXH32"},
       4,
       {".xxh32"},
       {},
       B::kXxhash,
       "XXH32",
       W::kXxhsum,
       "xxhsum -H0"},
      {A::kXxh64,
       {"xxh64", "XXH64"},
       {"XXH64"},
       8,
       {".xxh64"},
       {},
       B::kXxhash,
       "XXH64",
       W::kXxhsum,
       "xxhsum -H1"},
      {A::kXxh3,
       {"xxh3", "XXH3"},
       {"XXH3"},
       8,
       {".xxh3"},
       {},
       B::kXxhash,
       "XXH3_64",
       W::kXxhsumTagged,
       "xxhsum -H3"},
      {A::kXxh128,
       {"xxh128", "XXH128"},
       {"XXH128"},
       16,
       {".xxh128"},
       {},
       B::kXxhash,
       "XXH3_128",
       W::kXxhsum,
       "xxhsum -H2"},
      // The algorithms below are tried after those above of the same length
      // when neither a tag nor a list's name says them. shasum --tag writes
      // "SHA512/256", OpenSSL 3 "SHA2-512/256"; rhash --bsd "SHA3-256".
      {A::kBlake3,
       {"blake3", "BLAKE3"},
       {"BLAKE3"},
       32,
       {".b3", ".blake3"},
       {"B3SUMS"},
       B::kBlake3,
       "BLAKE3",
       W::kEscapesNoCr,
       "b3sum"},
      {A::kSha3_224,
       {"sha3-224", "SHA3-224"},
       {"SHA3-224"},
       28,
       {".sha3-224"},
       {"SHA3-224SUMS"},
       B::kOpenSsl,
       "SHA3-224",
       W::kEscapesNoCr,
       "rhash --sha3-224"},
      {A::kSha3_256,
       {"sha3-256", "SHA3-256"},
       {"SHA3-256"},
       32,
       {".sha3-256"},
       {"SHA3-256SUMS"},
       B::kOpenSsl,
       "SHA3-256",
       W::kEscapesNoCr,
       "rhash --sha3-256"},
      {A::kSha3_384,
       {"sha3-384", "SHA3-384"},
       {"SHA3-384"},
       48,
       {".sha3-384"},
       {"SHA3-384SUMS"},
       B::kOpenSsl,
       "SHA3-384",
       W::kEscapesNoCr,
       "rhash --sha3-384"},
      {A::kSha3_512,
       {"sha3-512", "SHA3-512"},
       {"SHA3-512"},
       64,
       {".sha3-512"},
       {"SHA3-512SUMS"},
       B::kOpenSsl,
       "SHA3-512",
       W::kEscapesNoCr,
       "rhash --sha3-512"},
      {A::kSha512_224,
       {"sha512-224", "SHA-512/224"},
       {"SHA512/224", "SHA2-512/224"},
       28,
       {".sha512-224"},
       {},
       B::kOpenSsl,
       "SHA2-512/224",
       W::kEscapesNoCr,
       "shasum -a 512224"},
      {A::kSha512_256,
       {"sha512-256", "SHA-512/256"},
       {"SHA512/256", "SHA2-512/256"},
       32,
       {".sha512-256"},
       {},
       B::kOpenSsl,
       "SHA2-512/256",
       W::kEscapesNoCr,
       "shasum -a 512256"},
  };
}

// The first generated row: BLAKE2b-8, then every 8 bits up to BLAKE2b-504.
constexpr std::size_t kFirstBlake2bRow = static_cast<std::size_t>(A::kSha512_256) + 1;

// BLAKE2b of every length b2sum -l takes but 512 (the hand-written row), as
// b2sum -l N writes and tags it ("BLAKE2b-256"), from libb2. An untagged line
// may be one when no hand-written row has its length, or of 256 bits (b2sum
// -l 256), tried last (a .b2 list's untagged lines of another length are read
// as b2sum -c reads them, by the readers).
std::vector<DigestInfo> Blake2bRows(const std::vector<DigestInfo>& hand_rows) {
  std::vector<DigestInfo> rows;
  for (std::size_t bytes = 1; bytes < 64; ++bytes) {
    const std::string bits = std::to_string(8 * bytes);
    const bool guessed =
        bytes == 32 || std::none_of(hand_rows.begin(), hand_rows.end(),
                                    [bytes](const DigestInfo& row) { return row.size == bytes; });
    rows.push_back({static_cast<A>(kFirstBlake2bRow + rows.size()),
                    {"blake2b-" + bits, "BLAKE2b-" + bits},
                    {"BLAKE2b-" + bits},
                    bytes,
                    {},
                    {},
                    B::kLibb2,
                    "BLAKE2b",
                    W::kCoreutils,
                    "b2sum -l " + bits,
                    guessed,
                    {"blake2b-N", "BLAKE2b-N", "b2sum -l N", "N = 8 to 512 in steps of 8"}});
  }
  return rows;
}

std::vector<DigestInfo> Rows() {
  std::vector<DigestInfo> rows = HandRows();
  if (rows.size() != kFirstBlake2bRow) throw std::logic_error("digest registry: rows missing");
  for (DigestInfo& row : Blake2bRows(rows)) rows.push_back(std::move(row));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<std::size_t>(rows[i].algorithm) != i) {
      throw std::logic_error("digest registry: row " + rows[i].names.front() + " out of place");
    }
  }
  return rows;
}

}  // namespace

std::span<const DigestInfo> DigestRegistry() {
  // Built once (thread-safe) and never destroyed: threads still running at
  // exit may look at it.
  static const std::vector<DigestInfo>* const rows = new std::vector<DigestInfo>(Rows());
  return *rows;
}

const DigestInfo& DigestInfoOf(DigestAlgorithm algorithm) {
  return DigestRegistry()[static_cast<std::size_t>(algorithm)];
}

std::vector<DigestAlgorithm> DigestAlgorithms() {
  std::vector<DigestAlgorithm> algorithms;
  for (const DigestInfo& row : DigestRegistry()) algorithms.push_back(row.algorithm);
  return algorithms;
}

std::optional<DigestAlgorithm> Blake2bOfSize(std::size_t bytes) {
  if (bytes == 64) return A::kBlake2b;
  if (bytes == 0 || bytes > 64) return std::nullopt;
  return static_cast<A>(kFirstBlake2bRow + bytes - 1);
}

std::vector<const DigestInfo*> DigestRowsToList() {
  std::vector<const DigestInfo*> listed;
  for (const DigestInfo& row : DigestRegistry()) {
    if (row.family.name.empty() || listed.empty() ||
        listed.back()->family.name != row.family.name) {
      listed.push_back(&row);
    }
  }
  return listed;
}

std::string_view DigestName(DigestAlgorithm algorithm) {
  return DigestInfoOf(algorithm).name();
}

std::string_view DigestTag(DigestAlgorithm algorithm) {
  return DigestInfoOf(algorithm).tag();
}

std::size_t DigestSize(DigestAlgorithm algorithm) {
  return DigestInfoOf(algorithm).size;
}

std::optional<DigestAlgorithm> DigestFromName(std::string_view name) {
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& known : row.names) {
      if (SameIgnoringCase(name, known)) return row.algorithm;
    }
  }
  return std::nullopt;
}

std::optional<DigestAlgorithm> DigestFromTag(std::string_view tag) {
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& known : row.tags) {
      if (SameIgnoringCase(tag, known)) return row.algorithm;
    }
  }
  return std::nullopt;
}

}  // namespace zelvo
