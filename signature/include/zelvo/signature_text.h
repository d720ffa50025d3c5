// The texts of signature results, the same in the console tool and the
// desktop program. They hold names and user ids as they are: the caller makes
// them printable for its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelvo/signature.h"

namespace zelvo::signature {

// The closing line of a run with a BAD signature, before its summary line.
inline constexpr std::string_view kSignatureIsBad = "The checksum file's signature is BAD!";
// The line of a list without a signature, when one is required.
inline constexpr std::string_view kNoSignature = "Signature: none";

// The line after a list's heading: "Signature: good, by NAME <MAIL>
// (FINGERPRINT), validity V[, key expired since DATE]", "Signature: BAD!
// (REASON)" or "Signature: cannot be checked: REASON".
std::string SignatureLine(const SignatureResult& result);

// The line of -q for the list `list`: "BAD SIGNATURE: LIST (REASON)" or
// "SIGNATURE NOT CHECKED: LIST (REASON)"; empty for a good signature.
std::string QuietSignatureLine(std::string_view list, const SignatureResult& result);

// -q for a list without a signature, when one is required: "NO SIGNATURE: LIST".
std::string QuietNoSignatureLine(std::string_view list);

// A time as a date in UTC, "2027-01-05".
std::string DateText(std::int64_t seconds);

}  // namespace zelvo::signature
