// The table of names checksum lists go by.
#include "zelvo/list_names.h"

#include <gtest/gtest.h>

#include <string>

#include "zelvo/ascii_case.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_registry.h"

namespace zelvo {
namespace {

TEST(ListNamesTest, WhatIsAList) {
  enum class Is { kList, kListWithDigestLine, kNone };
  const struct {
    const char* name;
    Is is;
  } rows[] = {
      {"release.sfv", Is::kList},
      {"RELEASE.SFV", Is::kList},
      {"image.sha256", Is::kList},
      {"image.SHA256", Is::kList},  // the registry's names in any case
      {"sha256sums", Is::kList},
      {"SHA256SUMS.txt", Is::kList},
      {"CHECKSUM", Is::kList},
      {"Fedora-Workstation-Live-x86_64-39-1.5-CHECKSUM", Is::kList},
      {"CHECKSUM.txt", Is::kList},
      {"stage3-amd64.tar.xz.DIGESTS", Is::kList},
      {"B3SUMS", Is::kList},
      {"SHA3-256SUMS", Is::kList},
      {"SHA3-256SUMS.txt", Is::kList},
      {"MYSUMS", Is::kList},
      {"release.b3", Is::kList},
      {"release.sha3-256", Is::kList},
      {"release.sha3-whatever", Is::kList},
      {"SHA256", Is::kListWithDigestLine},
      // The release names in the case shown only.
      {"checksum", Is::kNone},
      {"x.digests", Is::kNone},
      {"mysums", Is::kNone},
      {"sha256", Is::kNone},
      // Signatures of lists, and names that only look alike.
      {"CHECKSUM.asc", Is::kNone},
      {"SHA256SUMS.gpg", Is::kNone},
      {"SHA256SUMS.sign", Is::kNone},
      {"release.sha3-256.sig", Is::kNone},
      {"CHECKSUMS.md", Is::kNone},
      {"MY-CHECKSUM.txt", Is::kNone},
      {"image.iso", Is::kNone},
      {"SUMS.tar", Is::kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ListNamePattern* pattern = MatchListName(row.name);
    EXPECT_EQ(pattern == nullptr, row.is == Is::kNone);
    if (pattern != nullptr) {
      EXPECT_EQ(pattern->needs_digest_line, row.is == Is::kListWithDigestLine);
    }
    EXPECT_EQ(IsChecksumListName(row.name), row.is == Is::kList);
    EXPECT_EQ(IsChecksumListName(std::string("some/folder/") + row.name), row.is == Is::kList);
  }
}

// One table for every user: each of the registry's names and extensions is
// in it, and no pattern twice.
TEST(ListNamesTest, TheTableHoldsTheRegistry) {
  const auto has = [](const std::string& glob) {
    for (const ListNamePattern& row : ChecksumListPatterns()) {
      if (row.any_case && SameIgnoringCase(row.glob, glob)) return true;
    }
    return false;
  };
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) EXPECT_TRUE(has("*" + extension));
    for (const std::string& name : row.list_names) {
      EXPECT_TRUE(has(name)) << name;
      EXPECT_TRUE(has(name + ".txt")) << name;
    }
  }
  const auto patterns = ChecksumListPatterns();
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    for (std::size_t j = i + 1; j < patterns.size(); ++j) {
      EXPECT_NE(patterns[i].glob, patterns[j].glob);
    }
  }
}

TEST(ListNamesTest, Globs) {
  const struct {
    const char* glob;
    const char* name;
    bool any_case;
    bool matches;
  } rows[] = {
      {"*SUMS", "SUMS", false, true},           {"*SUMS", "SUMSSUMS", false, true},
      {"*SUMS", "SUMSX", false, false},         {"*-CHECKSUM", "-CHECKSUM", false, true},
      {"*.sha3-*", "a.sha3-", false, true},     {"*.sha3-*", "a.sha3", false, false},
      {"CHECKSUM.*", "CHECKSUM.", false, true}, {"*SUMS.txt", "aSUMSbSUMS.txt", false, true},
      {"*.sfv", "A.SFV", true, true},           {"*.sfv", "A.SFV", false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(GlobMatches(row.glob, row.name, row.any_case), row.matches)
        << row.glob << " " << row.name;
  }
}

}  // namespace
}  // namespace zelvo
