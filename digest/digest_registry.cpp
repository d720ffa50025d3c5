#include "zelvo/digest_registry.h"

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
       {},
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
       {},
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
  };
}

std::vector<DigestInfo> Rows() {
  std::vector<DigestInfo> rows = HandRows();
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
