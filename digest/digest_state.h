// The state behind zelvo::Digest: one implementation per library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

// MD5, SHA-1, SHA-2 and BLAKE2b through OpenSSL's EVP interface.
std::unique_ptr<Digest::State> MakeEvpState(DigestAlgorithm algorithm);
// XXH32, XXH64, XXH3 and XXH128 through libxxhash.
std::unique_ptr<Digest::State> MakeXxhState(DigestAlgorithm algorithm);
// Whether XXH3 and XXH128 go through libxxhash's x86 dispatcher (the widest
// vector unit of the CPU) rather than the library's baseline code.
bool XxhUsesDispatch();

}  // namespace detail
}  // namespace zelvo
