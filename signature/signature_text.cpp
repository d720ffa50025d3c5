/*
 * Builds the printed lines from a finished result, by its state alone. Good and BAD return inside
 * the switches, and an unchecked result falls through to the last return.
 */
#include "zelvo/signature_text.h"

#include <ctime>

namespace zelvo::signature {

std::string DateText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // `gmtime_r` fails when the year does not fit its field; the question mark keeps the rest of the
  // line usable.
  if (::gmtime_r(&time, &parts) == nullptr) return "?";
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return std::string(text, length);
}

std::string SignatureLine(const SignatureResult& result) {
  switch (result.state) {
    case SignatureState::kGood: {
      std::string line = "Signature: good, by " + result.signer + " (" + result.fingerprint +
                         "), validity " + result.validity;
      // Set by `Judge` for an expired key whose signature was not made after the expiry, so the
      // line still says good.
      if (result.key_expired_since) {
        line += ", key expired since " + DateText(*result.key_expired_since);
      }
      return line;
    }
    case SignatureState::kBad:
      return "Signature: BAD! (" + result.reason + ")";
    case SignatureState::kNotChecked:
      break;
  }
  return "Signature: cannot be checked: " + result.reason;
}

std::string QuietSignatureLine(std::string_view list, const SignatureResult& result) {
  switch (result.state) {
    case SignatureState::kGood:
      // Empty means there is nothing to print.
      return {};
    case SignatureState::kBad:
      return "BAD SIGNATURE: " + std::string(list) + " (" + result.reason + ")";
    case SignatureState::kNotChecked:
      break;
  }
  return "SIGNATURE NOT CHECKED: " + std::string(list) + " (" + result.reason + ")";
}

std::string QuietNoSignatureLine(std::string_view list) {
  return "NO SIGNATURE: " + std::string(list);
}

}  // namespace zelvo::signature
