#include "zelvo/list_names.h"

#include <vector>

#include "zelvo/ascii_case.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_registry.h"

namespace zelvo {
namespace {

// The names distributions and release tools give their lists, in the case
// they write them. Most say nothing of the algorithm: the lines tell it.
struct ReleaseName {
  const char* glob;
  bool needs_digest_line;
};
constexpr ReleaseName kReleaseNames[] = {
    {"CHECKSUM", false},                          // Fedora, CentOS
    {"*-CHECKSUM", false},                        // Fedora's per-image lists
    {"CHECKSUM.*", false}, {"*.DIGESTS", false},  // Gentoo
    {"*SUMS", false},                             // B3SUMS, SHA3-256SUMS, ...
    {"*SUMS.txt", false},  {"*.b3", false},
    {"*.sha3-*", false},   {"SHA256", true},  // OpenBSD; a common name otherwise
};

constexpr std::string_view kSignatureEnds[] = {".asc", ".gpg", ".sig", ".sign"};

std::vector<ListNamePattern> MakePatterns() {
  std::vector<ListNamePattern> rows;
  const auto add = [&rows](std::string glob, bool any_case, bool needs_digest_line = false) {
    for (const ListNamePattern& row : rows) {
      // A pattern in any case already stands for the same one in a given case.
      if (row.any_case && SameIgnoringCase(row.glob, glob)) return;
    }
    rows.push_back({std::move(glob), any_case, needs_digest_line});
  };
  add("*.sfv", true);
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) add("*" + extension, true);
  }
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& name : row.list_names) {
      add(name, true);
      add(name + ".txt", true);
    }
  }
  for (const ReleaseName& name : kReleaseNames) add(name.glob, false, name.needs_digest_line);
  return rows;
}

bool SameChar(char a, char b, bool any_case) {
  return any_case ? AsciiLowerChar(a) == AsciiLowerChar(b) : a == b;
}

}  // namespace

std::span<const ListNamePattern> ChecksumListPatterns() {
  static const std::vector<ListNamePattern> rows = MakePatterns();
  return rows;
}

bool GlobMatches(std::string_view glob, std::string_view name, bool any_case) {
  // The last '*' seen and where its run in `name` ends so far: on a mismatch
  // the run grows by one character (no backtracking beyond that).
  std::size_t g = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t run_end = 0;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      run_end = n;
    } else if (g < glob.size() && SameChar(glob[g], name[n], any_case)) {
      ++g;
      ++n;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      n = ++run_end;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

const ListNamePattern* MatchListName(std::string_view path) {
  std::string_view name = path;
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  for (const std::string_view end : kSignatureEnds) {
    if (EndsWithIgnoringCase(name, end)) return nullptr;
  }
  for (const ListNamePattern& row : ChecksumListPatterns()) {
    if (GlobMatches(row.glob, name, row.any_case)) return &row;
  }
  return nullptr;
}

bool IsChecksumListName(std::string_view file_name) {
  const ListNamePattern* row = MatchListName(file_name);
  return row != nullptr && !row->needs_digest_line;
}

}  // namespace zelvo
