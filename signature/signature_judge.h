// From what GnuPG said of one signature to its result: the rules of good,
// BAD and cannot be checked, apart from GPGME so that they can be tested alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zelvo/signature.h"

namespace zelvo::signature {

// GnuPG's verdict on one signature.
enum class GnupgVerdict : std::uint8_t {
  kValid,         // verifies, the key is valid now
  kKeyExpired,    // verifies, the key has expired since
  kKeyRevoked,    // verifies or not, the key is revoked
  kBadSignature,  // does not verify
  kNoPublicKey,   // no key to verify it with
  kOther,         // anything else: GnuPG's reason says what
};

struct GnupgSignature {
  GnupgVerdict verdict = GnupgVerdict::kOther;
  std::string reason;  // GnuPG's text, for kOther
  std::string fingerprint;
  std::string signer;  // empty without a key
  std::string validity;
  std::int64_t made = 0;
  // The earliest expiry of the primary key and the signing subkey, if any.
  std::optional<std::int64_t> key_expires;
};

SignatureResult Judge(const GnupgSignature& signature);

}  // namespace zelvo::signature
