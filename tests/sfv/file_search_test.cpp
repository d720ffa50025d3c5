#include "zelvo/file_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace zelvo {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(FileSearchTest, MaskMatching) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*", "anything", true},
      {"*", "", true},
      {"*.*", "no_dot", true},  // every name, with or without a dot
      {"*.*", ".hidden", true},
      {"*.rar", "cd1.rar", true},
      {"*.rar", "cd1.RAR", true},  // letters match regardless of case
      {"*.RAR", "cd1.rar", true},
      {"*.rar", "cd1.rar.bak", false},
      {"*.rar", ".rar", true},  // "*" also matches nothing
      {"cd?.r0?", "cd1.r00", true},
      {"cd?.r0?", "cd.r00", false},
      {"cd?.r0?", "cd12.r00", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*a*", "bab", true},
      {"**x", "x", true},
      {"check.txt", "CHECK.TXT", true},
      {"check.txt", "check.txt2", false},
      {"\xe4*", "\xc4x", false},  // only ASCII letters fold
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
  }
}

TEST(FileSearchTest, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  for (const Case& c : {Case{"x.sfv", "", "x.sfv"}, Case{"a/b/x.sfv", "a/b/", "x.sfv"},
                        Case{"/x.sfv", "/", "x.sfv"}, Case{"dir/", "dir/", ""}}) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

std::vector<std::string> Names(const std::vector<FoundEntry>& entries) {
  std::vector<std::string> names;
  for (const FoundEntry& e : entries) names.push_back(e.name);
  return names;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.rar", "a.rar", "B.rar", "c.txt", ".hidden.rar"}) {
      WriteFile(dir_ / name, name);
    }
    ASSERT_EQ(::mkdir((dir_ / "sub.rar").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.rar").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("c.txt", (dir_ / "link.rar").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir_ / "dead.rar").c_str()), 0);
    ASSERT_EQ(::symlink("sub.rar", (dir_ / "dirlink.rar").c_str()), 0);
  }
  std::string Prefix() const { return dir_.path() + "/"; }
  TempDir dir_;
};

TEST_F(SearchTest, RegularFilesOnlyInByteOrder) {
  const auto found = SearchDirectory(Prefix(), "*.RAR", SearchKinds::kRegularFiles);
  EXPECT_EQ(Names(found),
            (std::vector<std::string>{".hidden.rar", "B.rar", "a.rar", "b.rar", "link.rar"}));
  EXPECT_EQ(found[4].size, 5u);  // the link's target, c.txt
  EXPECT_FALSE(found[4].is_directory);
}

TEST_F(SearchTest, ReadableKindsAddDirectories) {
  EXPECT_EQ(Names(SearchDirectory(Prefix(), "*", SearchKinds::kReadable)),
            (std::vector<std::string>{".", "..", ".hidden.rar", "B.rar", "a.rar", "b.rar", "c.txt",
                                      "dirlink.rar", "link.rar", "sub.rar"}));
}

TEST_F(SearchTest, LeftOutEntriesAndMissingFolders) {
  const auto key = KeyOf(Prefix(), "a.rar");
  ASSERT_TRUE(key);
  EXPECT_EQ(Names(SearchDirectory(Prefix(), "?.rar", SearchKinds::kRegularFiles, {*key})),
            (std::vector<std::string>{"B.rar", "b.rar"}));
  EXPECT_TRUE(SearchDirectory(Prefix() + "missing/", "*", SearchKinds::kReadable).empty());
  EXPECT_FALSE(KeyOf(Prefix() + "missing/", "a.rar"));
}

TEST_F(SearchTest, CurrentDirectoryWhenNoFolder) {
  char* start = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  const auto found = SearchDirectory("", "c.*", SearchKinds::kRegularFiles);
  EXPECT_EQ(::chdir(start), 0);
  std::free(start);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"c.txt"}));
}

TEST_F(SearchTest, UsableDirectory) {
  EXPECT_EQ(UsableDirectory(""), "");
  EXPECT_EQ(UsableDirectory(Prefix()), Prefix());
  EXPECT_EQ(UsableDirectory(Prefix() + "missing/"), "");
  EXPECT_EQ(UsableDirectory(Prefix() + "c.txt/"), "");
}

TEST_F(SearchTest, ListedNamesFallBackToAnotherLetterCase) {
  struct Case {
    std::string name;
    std::optional<std::string> found;
  };
  const std::vector<Case> cases = {
      {"a.rar", "a.rar"},         {"A.RAR", "a.rar"},
      {"B.RAR", "B.rar"},  // B.rar sorts before b.rar
      {"b.rar", "b.rar"},  // the exact name wins
      {"link.rar", "link.rar"},   {"LINK.RAR", "link.rar"},
      {"pipe.rar", std::nullopt},  // no regular file
      {"sub.rar", std::nullopt},  {"SUB.RAR", std::nullopt},
      {"dead.rar", std::nullopt}, {"missing", std::nullopt},
      {"", std::nullopt},         {std::string("a.rar\0x", 7), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = ResolveListedName(Prefix(), c.name);
    EXPECT_EQ(found, c.found ? std::optional(Prefix() + *c.found) : std::nullopt) << c.name;
  }
}

TEST_F(SearchTest, ListedNamesWithAFolder) {
  ASSERT_EQ(::mkdir((dir_ / "CD1").c_str(), 0755), 0);
  WriteFile(dir_ / "CD1/Part.R00", "x");
  EXPECT_EQ(ResolveListedName(Prefix(), "CD1/part.r00"), Prefix() + "CD1/Part.R00");
  EXPECT_EQ(ResolveListedName(Prefix(), "cd1/Part.R00"), std::nullopt);  // folders as they stand
}

}  // namespace
}  // namespace zelvo
