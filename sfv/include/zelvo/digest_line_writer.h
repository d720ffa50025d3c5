// Digest lines exactly as the reference tools of Debian 12 write them:
// coreutils (md5sum, sha1sum, sha224sum, sha256sum, sha384sum, sha512sum,
// b2sum) for MD5, SHA-1, SHA-2 and BLAKE2b, xxhsum 0.8.1 for the xxHash family.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zelvo/digest.h"

namespace zelvo {

// The line, with its LF, that the reference tool writes for a file `name`
// with `digest`:
//   untagged  `HEX  NAME`          (sha256sum NAME, b2sum NAME, xxhsum -H0/-H1/-H2)
//   tagged    `TAG (NAME) = HEX`   (sha256sum --tag, b2sum --tag: "BLAKE2b",
//                                  xxhsum --tag; xxhsum -H3 writes XXH3 lines
//                                  only in this form, whatever `tagged` says)
// coreutils escapes a name holding `\`, LF or CR (`\\`, `\n`, `\r`) and marks
// the line with a leading `\`. xxhsum writes names as they are, so a name
// holding LF or CR cannot be written for the xxHash algorithms: the result is
// then nullopt, for the caller to report.
std::optional<std::string> DigestLineFor(DigestAlgorithm algorithm, bool tagged,
                                         std::string_view name,
                                         std::span<const std::uint8_t> digest);

// Whether DigestLineFor writes a line for `name`: always, except for a name
// holding LF or CR with the xxHash algorithms.
bool DigestLineCanHold(DigestAlgorithm algorithm, std::string_view name);

}  // namespace zelvo
