/*
 * Turns GnuPG's verdict on one signature into a state and a reason, then many such results into
 * one state. `Judge` copies the facts of the key first and lets the verdict, the key's expiry and
 * the time of signing decide the rest. `Overall` works on what `Judge` made, and neither keeps
 * anything between calls.
 */
#include "signature_judge.h"

#include "zelvo/signature_text.h"

namespace zelvo::signature {
namespace {

std::string KeyName(const GnupgSignature& signature) {
  if (signature.signer.empty()) return signature.fingerprint;
  return signature.signer + " (" + signature.fingerprint + ")";
}

}  // namespace

SignatureResult Judge(const GnupgSignature& signature) {
  SignatureResult result;
  // Copied before the verdict is looked at, so that BAD and unchecked results carry these facts
  // too.
  result.signer = signature.signer;
  result.fingerprint = signature.fingerprint;
  result.validity = signature.validity;
  result.made = signature.made;
  const auto bad = [&](std::string reason) {
    result.state = SignatureState::kBad;
    result.reason = std::move(reason);
    return result;
  };
  const auto not_checked = [&](std::string reason) {
    result.state = SignatureState::kNotChecked;
    result.reason = std::move(reason);
    return result;
  };
  // A key is good for the signatures made while it was valid, never after.
  const bool made_after_expiry = signature.key_expires && signature.made > *signature.key_expires;
  switch (signature.verdict) {
    // Both verdicts mean the signature verifies, so the dates decide. With an expiry at 1000, one
    // made at 1001 is BAD, while one made at 1000 passes because the comparison is strict.
    case GnupgVerdict::kValid:
    case GnupgVerdict::kKeyExpired:
      if (made_after_expiry) {
        return bad("made on " + DateText(signature.made) + ", after the key " + KeyName(signature) +
                   " expired on " + DateText(*signature.key_expires));
      }
      if (signature.verdict == GnupgVerdict::kKeyExpired) {
        // Without an expiry date nothing shows whether the signature came before it, so it is
        // neither good nor BAD.
        if (!signature.key_expires)
          return not_checked("the key " + KeyName(signature) + " expired");
        result.key_expired_since = signature.key_expires;
      }
      result.state = SignatureState::kGood;
      return result;
    case GnupgVerdict::kKeyRevoked:
      return bad("the key " + KeyName(signature) + " is revoked");
    case GnupgVerdict::kBadSignature:
      return bad("bad signature by " + KeyName(signature));
    case GnupgVerdict::kNoPublicKey:
      return not_checked("no public key " + signature.fingerprint +
                         " (import it, or pass --keyring)");
    case GnupgVerdict::kOther:
      break;
  }
  return not_checked(signature.reason.empty() ? "GnuPG gave no reason" : signature.reason);
}

// One BAD result decides at once. Otherwise one good result is enough, even beside unchecked ones;
// an empty list gives `kNotChecked`.
SignatureState Overall(const std::vector<SignatureResult>& results) {
  bool good = false;
  for (const SignatureResult& result : results) {
    if (result.state == SignatureState::kBad) return SignatureState::kBad;
    good = good || result.state == SignatureState::kGood;
  }
  return good ? SignatureState::kGood : SignatureState::kNotChecked;
}

}  // namespace zelvo::signature
