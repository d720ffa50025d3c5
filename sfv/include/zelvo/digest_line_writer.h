// Digest lines exactly as the reference tools of Debian 12 write them (the
// registry's writer form says which): coreutils (md5sum, sha1sum, sha224sum,
// sha256sum, sha384sum, sha512sum, b2sum and b2sum -l) for MD5, SHA-1, SHA-2
// and BLAKE2b, xxhsum 0.8.1 for the xxHash family, b3sum 1.2 for BLAKE3,
// rhash 1.4 for SHA-3, shasum for SHA-512/224 and SHA-512/256.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zelvo/digest.h"

namespace zelvo {

// The line, with its LF, that the reference tool writes for a file `name`
// with `digest`:
//   untagged  `HEX  NAME`          (sha256sum NAME, b2sum NAME, xxhsum -H0/-H1/-H2,
//                                  b3sum, rhash --sha3-256, shasum -a 512256)
//   tagged    `TAG (NAME) = HEX`   (sha256sum --tag, b2sum --tag: "BLAKE2b",
//                                  b2sum --tag -l 256: "BLAKE2b-256", rhash
//                                  --bsd: "SHA3-256", shasum --tag:
//                                  "SHA512/256", "BLAKE3"; xxhsum --tag;
//                                  xxhsum -H3 writes XXH3 lines only in this
//                                  form, whatever `tagged` says)
// coreutils escapes a name holding `\`, LF or CR (`\\`, `\n`, `\r`) and marks
// the line with a leading `\`. b3sum, shasum and rhash escape `\` and LF the
// same way but know no `\r`, so a name holding CR cannot be written for BLAKE3,
// SHA-3 and SHA-512/t. xxhsum writes names as they are, so a name holding LF
// or CR cannot be written for the xxHash algorithms. The result is then
// nullopt, for the caller to report.
std::optional<std::string> DigestLineFor(DigestAlgorithm algorithm, bool tagged,
                                         std::string_view name,
                                         std::span<const std::uint8_t> digest);

// Whether DigestLineFor writes a line for `name`: always, except for the
// names above.
bool DigestLineCanHold(DigestAlgorithm algorithm, std::string_view name);

}  // namespace zelvo
