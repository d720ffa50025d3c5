// The state behind zelvo::Digest: one implementation per library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "zelvo/digest.h"

namespace zelvo {

class Digest::State {
 public:
  virtual ~State() = default;
  virtual void Update(const void* data, std::size_t size) = 0;
  // Writes DigestSize(algorithm) bytes to `out`.
  virtual void Final(std::uint8_t* out) = 0;
};

namespace detail {

// MD5, SHA-1, SHA-2 (SHA-512/224 and SHA-512/256 too), SHA-3 and BLAKE2b-512
// through OpenSSL's EVP interface, by the library's name of the algorithm
// ("SHA2-256", "SHA3-256", "SHA2-512/256", "BLAKE2B-512"). Throws DigestError
// for a name the library does not provide.
std::unique_ptr<Digest::State> MakeEvpState(std::string_view evp_name);
// BLAKE2b with a digest of `digest_bytes` (1 to 64) through libb2, as b2sum -l
// computes it. Throws DigestError for any other length.
std::unique_ptr<Digest::State> MakeBlake2bState(std::size_t digest_bytes);
// BLAKE3's 32-byte digest through the BLAKE3 team's C library (its widest
// vector code for the CPU, chosen at run time).
std::unique_ptr<Digest::State> MakeBlake3State();
// XXH32, XXH64, XXH3 and XXH128 through libxxhash.
std::unique_ptr<Digest::State> MakeXxhState(DigestAlgorithm algorithm);
// Whether XXH3 and XXH128 go through libxxhash's x86 dispatcher (the widest
// vector unit of the CPU) rather than the library's baseline code.
bool XxhUsesDispatch();

}  // namespace detail
}  // namespace zelvo
