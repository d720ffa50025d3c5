// The names checksum lists go by: one table of name patterns that the tree
// search, the desktop's open dialog and the shell completions all take. SFV
// files and the digest registry's list names and extensions are matched in
// any letter case; the names releases give their lists ("CHECKSUM",
// "*.DIGESTS", "SHA3-256SUMS", ...) in the case shown.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zelvo {

struct ListNamePattern {
  // A shell pattern whose only wildcard is '*', any run of characters.
  std::string glob;
  bool any_case = false;  // else matched in the case shown
  // A file of this name is a list only when its first line that is neither
  // empty nor a comment is a digest line (OpenBSD's "SHA256"); its name alone
  // does not make it one.
  bool needs_digest_line = false;
};

// Every pattern, once each: "*.sfv", the registry's extensions ("*.md5") and
// list names with and without ".txt" ("SHA256SUMS", "SHA256SUMS.txt"), then
// the release names.
std::span<const ListNamePattern> ChecksumListPatterns();

// The first pattern the last component of `path` matches; null when none.
// A name that ends as a detached signature does (".asc", ".gpg", ".sig",
// ".sign") matches none: "CHECKSUM.asc" signs a list, it is none.
const ListNamePattern* MatchListName(std::string_view path);

// Whether `glob` (as in ListNamePattern) matches `name` whole.
bool GlobMatches(std::string_view glob, std::string_view name, bool any_case);

}  // namespace zelvo
