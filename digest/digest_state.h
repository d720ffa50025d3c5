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
  // The digest, as long as the library makes it (Digest checks it against
  // the registry's length).
  virtual DigestBytes Final() = 0;
};

namespace detail {

// A row of DigestBackend::kOpenSsl, through OpenSSL's EVP interface.
std::unique_ptr<Digest::State> MakeEvpState(const DigestInfo& row);
// A row of DigestBackend::kXxhash, through libxxhash.
std::unique_ptr<Digest::State> MakeXxhState(const DigestInfo& row);
// A row of DigestBackend::kLibb2: BLAKE2b of the row's length (1 to 64
// bytes) through libb2, as b2sum -l computes it. Throws DigestError for any
// other length.
std::unique_ptr<Digest::State> MakeBlake2bState(const DigestInfo& row);
// A row of DigestBackend::kBlake3: BLAKE3's 32-byte digest through the BLAKE3
// team's C library (its widest vector code for the CPU, chosen at run time).
std::unique_ptr<Digest::State> MakeBlake3State(const DigestInfo& row);
// Whether XXH3 and XXH128 go through libxxhash's x86 dispatcher (the widest
// vector unit of the CPU) rather than the library's baseline code.
bool XxhUsesDispatch();

}  // namespace detail
}  // namespace zelvo
