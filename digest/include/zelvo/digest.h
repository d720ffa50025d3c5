// Digests other than CRC-32: MD5, SHA-1, SHA-2, BLAKE2b-512 (OpenSSL's
// libcrypto) and the xxHash family (libxxhash). This header is the only way
// in; nothing outside digest/ includes an OpenSSL or xxHash header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

enum class DigestAlgorithm : std::uint8_t {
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
};

// Every algorithm. Where digests of one length fit several, this order is
// the readers' preference: MD5 before XXH128, SHA-512 before BLAKE2b, XXH64
// before XXH3.
inline constexpr std::array<DigestAlgorithm, 11> kDigestAlgorithms = {
    DigestAlgorithm::kMd5,     DigestAlgorithm::kSha1,   DigestAlgorithm::kSha224,
    DigestAlgorithm::kSha256,  DigestAlgorithm::kSha384, DigestAlgorithm::kSha512,
    DigestAlgorithm::kBlake2b, DigestAlgorithm::kXxh32,  DigestAlgorithm::kXxh64,
    DigestAlgorithm::kXxh3,    DigestAlgorithm::kXxh128,
};

// The lower-case short name: "md5", "sha1", "sha224", "sha256", "sha384",
// "sha512", "blake2b", "xxh32", "xxh64", "xxh3", "xxh128".
std::string_view DigestName(DigestAlgorithm algorithm);
// The tag the reference tool writes in its tagged lines: "MD5", "SHA1", ...,
// "SHA512" (coreutils), "BLAKE2b" (b2sum), "XXH32", "XXH64", "XXH3", "XXH128"
// (xxhsum).
std::string_view DigestTag(DigestAlgorithm algorithm);
// The length of the digest in bytes (twice that in hexadecimal digits).
std::size_t DigestSize(DigestAlgorithm algorithm);
// The algorithm of a short name, in any letter case.
std::optional<DigestAlgorithm> DigestFromName(std::string_view name);

// A digest's bytes, in the order the reference tool prints them (xxHash values
// in their big-endian canonical form, as xxhsum prints them by default).
using DigestBytes = std::vector<std::uint8_t>;

// Lower-case hexadecimal digits of `bytes`.
std::string DigestHex(std::span<const std::uint8_t> bytes);

// Thrown when the crypto library cannot provide an algorithm (a FIPS-only
// configuration without MD5, for instance) or fails while computing.
class DigestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One digest computed incrementally: any number of Update calls, then one
// Finish. A finished digest accepts no more bytes.
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);  // throws DigestError
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  DigestAlgorithm algorithm() const { return algorithm_; }
  void Update(const void* data, std::size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  DigestBytes Finish();
  std::string FinishHex() { return DigestHex(Finish()); }

  class State;  // defined by the library

 private:
  DigestAlgorithm algorithm_;
  std::unique_ptr<State> state_;
};

// The digest of `bytes` in lower-case hexadecimal.
std::string DigestOf(DigestAlgorithm algorithm, std::string_view bytes);

// Several digests, and the CRC-32 when asked for, fed from one pass over the
// same bytes: a checker reads each file once and hands every block to this.
class DigestSet {
 public:
  // Algorithms named twice are computed once.
  explicit DigestSet(std::span<const DigestAlgorithm> algorithms, bool with_crc32 = false);

  void Update(const void* data, std::size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Ends every digest; the results below are valid afterwards.
  void Finish();

  // The finished digest of an algorithm given to the constructor (nullptr for
  // any other).
  const DigestBytes* Result(DigestAlgorithm algorithm) const;
  // The finished CRC-32 (0 when the set was made without it).
  std::uint32_t crc32() const { return crc32_; }
  std::uint64_t size() const { return size_; }
  bool finished() const { return finished_; }

 private:
  struct Entry {
    Digest digest;
    DigestBytes result;
  };
  std::vector<Entry> entries_;
  bool with_crc32_;
  bool finished_ = false;
  std::uint32_t crc32_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace zelvo
