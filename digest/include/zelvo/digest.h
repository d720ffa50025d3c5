// Digests other than CRC-32, computed by the library each row of the registry
// names (OpenSSL's libcrypto, libxxhash, libb2, the BLAKE3 C library). This
// header is the only way in; nothing outside digest/ includes their headers.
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

#include "zelvo/digest_registry.h"

namespace zelvo {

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
  // Algorithms named twice are computed once. With `universal_newlines`,
  // the digests (not the CRC-32, nor size()) are of the bytes with every CR LF
  // and every other CR read as LF, as shasum -U reads a file.
  explicit DigestSet(std::span<const DigestAlgorithm> algorithms, bool with_crc32 = false,
                     bool universal_newlines = false);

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
  // Feeds the digests `data` with its line ends read as LF.
  void UpdateUniversal(const char* data, std::size_t size);

  std::vector<Entry> entries_;
  bool with_crc32_;
  bool universal_newlines_;
  bool after_cr_ = false;  // the last block fed ended in a CR
  std::string folded_;     // a block with its line ends read as LF
  bool finished_ = false;
  std::uint32_t crc32_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace zelvo
