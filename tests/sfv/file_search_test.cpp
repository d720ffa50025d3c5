#include "zelvo/file_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/file_error.h"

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
  // The mask has to cover the whole name: "a*b*c" fails on "aXbYcZ" because the Z is left over. A
  // '?' takes exactly one character, neither none ("cd.r00") nor two ("cd12.r00").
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

// The directory keeps its trailing slash, so directory + name gives the path back: "a/b/" +
// "x.sfv". A path without a slash has an empty directory, not "./".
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

// Keeps the order of the entries, so comparing the result with a list checks the sorting too.
std::vector<std::string> Names(const std::vector<FoundEntry>& entries) {
  std::vector<std::string> names;
  for (const FoundEntry& e : entries) names.push_back(e.name);
  return names;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own name, which makes c.txt 5 bytes long. Having both b.rar and B.rar
    // needs a file system that tells letter case apart; elsewhere the second would overwrite the
    // first.
    for (const char* name : {"b.rar", "a.rar", "B.rar", "c.txt", ".hidden.rar"}) {
      WriteFile(dir_ / name, name);
    }
    // From here on come names that fit "*.rar" without being plain files, so that a search has to
    // go by the kind of the entry and not by its name alone.
    ASSERT_EQ(::mkdir((dir_ / "sub.rar").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.rar").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("c.txt", (dir_ / "link.rar").c_str()), 0);
    // The target does not exist, so following the link fails; neither kind of search may list it.
    ASSERT_EQ(::symlink("nowhere", (dir_ / "dead.rar").c_str()), 0);
    ASSERT_EQ(::symlink("sub.rar", (dir_ / "dirlink.rar").c_str()), 0);
  }
  // Ends in a slash because the lookups put the name directly behind the folder they are given.
  std::string Prefix() const { return dir_.path() + "/"; }
  TempDir dir_;
};

TEST_F(SearchTest, RegularFilesOnlyInByteOrder) {
  // Byte order puts '.' (0x2E) before 'B' (0x42) and 'B' before 'a' (0x61). Links are judged by
  // their target: link.rar counts as a file, while dirlink.rar is left out like sub.rar.
  const auto found = SearchDirectory(Prefix(), "*.RAR", SearchKinds::kRegularFiles);
  EXPECT_EQ(Names(found),
            (std::vector<std::string>{".hidden.rar", "B.rar", "a.rar", "b.rar", "link.rar"}));
  EXPECT_EQ(found[4].size, 5u);  // the link's target, c.txt
  EXPECT_FALSE(found[4].is_directory);
}

// The folder's own "." and ".." are part of the result and sort first. The pipe and the dead link
// stay out even with the mask "*".
TEST_F(SearchTest, ReadableKindsAddDirectories) {
  EXPECT_EQ(Names(SearchDirectory(Prefix(), "*", SearchKinds::kReadable)),
            (std::vector<std::string>{".", "..", ".hidden.rar", "B.rar", "a.rar", "b.rar", "c.txt",
                                      "dirlink.rar", "link.rar", "sub.rar"}));
}

TEST_F(SearchTest, LeftOutEntriesAndMissingFolders) {
  // A key stands for an existing file and can be handed to the search to leave that file out. Here
  // "?.rar" fits a.rar, b.rar and B.rar, and the key removes the first.
  const auto key = KeyOf(Prefix(), "a.rar");
  ASSERT_TRUE(key);
  EXPECT_EQ(Names(SearchDirectory(Prefix(), "?.rar", SearchKinds::kRegularFiles, {*key})),
            (std::vector<std::string>{"B.rar", "b.rar"}));
  EXPECT_TRUE(SearchDirectory(Prefix() + "missing/", "*", SearchKinds::kReadable).empty());
  EXPECT_FALSE(KeyOf(Prefix() + "missing/", "a.rar"));
}

TEST_F(SearchTest, CurrentDirectoryWhenNoFolder) {
  // The current directory belongs to the whole process, so it is remembered here and restored
  // before the result is checked. With a null buffer getcwd allocates the string, which is why it
  // is freed below.
  char* start = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  const auto found = SearchDirectory("", "c.*", SearchKinds::kRegularFiles);
  EXPECT_EQ(::chdir(start), 0);
  std::free(start);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"c.txt"}));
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
  ListedNameResolver resolver;  // one index for all rows, as in a run
  for (const Case& c : cases) {
    const auto expected = c.found ? std::optional(Prefix() + *c.found) : std::nullopt;
    EXPECT_EQ(ListedNameResolver().Resolve(Prefix(), c.name), expected) << c.name;
    EXPECT_EQ(resolver.Resolve(Prefix(), c.name), expected) << c.name;
  }
}

TEST_F(SearchTest, FolderIsListedOnceForOtherCaseLookups) {
  ListedNameResolver resolver;
  EXPECT_EQ(resolver.Resolve(Prefix(), "NEW.RAR"), std::nullopt);  // lists the folder
  WriteFile(dir_ / "new.rar", "x");
  WriteFile(dir_ / "New.RAR", "x");
  EXPECT_EQ(resolver.Resolve(Prefix(), "NEW.RAR"), std::nullopt);          // not in the index
  EXPECT_EQ(resolver.Resolve(Prefix(), "new.rar"), Prefix() + "new.rar");  // exact names always
  ::unlink((dir_ / "B.rar").c_str());
  EXPECT_EQ(resolver.Resolve(Prefix(), "B.RAR"), Prefix() + "b.rar");  // gone: the next in order
  EXPECT_EQ(ListedNameResolver().Resolve(Prefix(), "NEW.RAR"), Prefix() + "New.RAR");
  // Another spelling of the same folder uses the same index.
  EXPECT_EQ(resolver.Resolve(Prefix() + "./", "NEW.RAR"), std::nullopt);
  EXPECT_EQ(resolver.Resolve(Prefix() + "sub.rar/../", "A.RAR"), Prefix() + "sub.rar/../a.rar");
}

TEST_F(SearchTest, ASearchsListingServesTheOtherCaseLookups) {
  // Every name the listing held, whatever the mask matched; then the index is
  // made from those names, not from a second listing: a file made since is
  // found under its exact name only.
  std::vector<std::string> names;
  EXPECT_EQ(Names(SearchDirectory(Prefix(), "A.RAR", SearchKinds::kReadable, {}, &names)),
            (std::vector<std::string>{"a.rar"}));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{".hidden.rar", "B.rar", "a.rar", "b.rar", "c.txt", "dead.rar",
                                      "dirlink.rar", "link.rar", "pipe.rar", "sub.rar"}));
  ListedNameResolver resolver;
  resolver.Know(Prefix(), names);
  WriteFile(dir_ / "new.rar", "x");
  EXPECT_EQ(resolver.Resolve(Prefix(), "NEW.RAR"), std::nullopt);
  EXPECT_EQ(resolver.Resolve(Prefix(), "C.TXT"), Prefix() + "c.txt");
  // A folder that is not there lists nothing.
  EXPECT_TRUE(SearchDirectory(Prefix() + "none/", "*", SearchKinds::kReadable, {}, &names).empty());
  EXPECT_TRUE(names.empty());
}

TEST_F(SearchTest, FoldersThatCannotBeReadAreErrors) {
  // Permission bits do not hold root back, so the searches have to run as another user, while
  // creating the folders and changing modes stays with the test's own user.
  const auto nobody = testing::UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run a part as the user nobody";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  if (!testing::CanReach(*nobody, dir_.path()))
    GTEST_SKIP() << "nobody cannot reach " << dir_.path();
  ASSERT_EQ(::mkdir((dir_ / "unlisted").c_str(), 0711), 0);  // entered, not listed
  ASSERT_EQ(::mkdir((dir_ / "closed").c_str(), 0744), 0);    // listed, not entered
  WriteFile(dir_ / "unlisted/a.rar", "x");
  WriteFile(dir_ / "closed/a.rar", "x");
  struct Case {
    std::string folder;
    std::function<void(const std::string&)> search;
  };
  // The resolver row asks for "A.RAR" on purpose: the exact "a.rar" could be found without listing
  // the folder, whereas another letter case needs the listing that is denied.
  const std::vector<Case> cases = {
      {"unlisted/", [](const std::string& f) { SearchDirectory(f, "*", SearchKinds::kReadable); }},
      {"closed/",
       [](const std::string& f) { SearchDirectory(f, "*.rar", SearchKinds::kRegularFiles); }},
      {"unlisted/", [](const std::string& f) { ListedNameResolver().Resolve(f, "A.RAR"); }},
  };
  for (const Case& c : cases) {
    const std::string folder = Prefix() + c.folder;
    // The codes tell the outcomes apart: 0 for the expected error, 1 for no error at all, 2 for a
    // wrong error number or path. The path must be the folder as passed, with its trailing slash.
    const int status = testing::RunAs(*nobody, [&] {
      try {
        c.search(folder);
        return 1;
      } catch (const FileError& error) {
        return error.error_number() == EACCES && error.path() == folder ? 0 : 2;
      }
    });
    EXPECT_EQ(status, 0) << c.folder;
  }
  // A folder that is not there has no matches.
  EXPECT_TRUE(SearchDirectory(Prefix() + "c.txt/", "*", SearchKinds::kReadable).empty());
}

TEST_F(SearchTest, ListedNamesWithAFolder) {
  ASSERT_EQ(::mkdir((dir_ / "CD1").c_str(), 0755), 0);
  WriteFile(dir_ / "CD1/Part.R00", "x");
  EXPECT_EQ(ListedNameResolver().Resolve(Prefix(), "CD1/part.r00"), Prefix() + "CD1/Part.R00");
  EXPECT_EQ(ListedNameResolver().Resolve(Prefix(), "cd1/Part.R00"),
            std::nullopt);  // folders as they stand
}

// Absolute names, Windows folder separators and column-aligned names: the
// literal name first, then the fallbacks, each before any other letter case.
TEST_F(SearchTest, ListedNameSpellings) {
  ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir_ / "other").c_str(), 0755), 0);
  WriteFile(dir_ / "sub/cd1.r00", "x");
  WriteFile(dir_ / "sub\\both.r00", "literal");  // a real name holding a backslash
  WriteFile(dir_ / "sub/both.r00", "x");
  WriteFile(dir_ / "trail.txt ", "x");  // a real name ending in a blank
  WriteFile(dir_ / "trail.txt", "x");
  WriteFile(dir_ / "aligned.r00", "x");
  WriteFile(dir_ / "Upper.R00", "x");
  struct Case {
    std::string name;
    std::optional<std::string> found;  // below the SFV's folder; "/" first: as it stands
  };
  const std::vector<Case> cases = {
      {"sub\\cd1.r00", "sub/cd1.r00"},
      {"SUB\\CD1.R00", std::nullopt},  // other case: the file name only, as before
      {"sub\\CD1.R00", "sub/cd1.r00"},
      {"sub\\both.r00", "sub\\both.r00"},  // the literal name wins
      {"trail.txt ", "trail.txt "},        // the real name with its blank first
      {"trail.txt   ", "trail.txt"},
      {"aligned.r00     ", "aligned.r00"},
      {"ALIGNED.R00  ", "aligned.r00"},
      {"sub\\cd1.r00  ", "sub/cd1.r00"},
      {"upper.r00 ", "Upper.R00"},
      {"   ", std::nullopt},
      {Prefix() + "sub/cd1.r00", "/" + Prefix() + "sub/cd1.r00"},
      {Prefix() + "SUB/cd1.R00", std::nullopt},
      {Prefix() + "sub/CD1.R00", "/" + Prefix() + "sub/cd1.r00"},
      {Prefix() + "aligned.r00  ", "/" + Prefix() + "aligned.r00"},
      {"/", std::nullopt},
  };
  ListedNameResolver resolver;
  for (const Case& c : cases) {
    std::optional<std::string> expected;
    if (c.found) expected = c.found->starts_with('/') ? c.found->substr(1) : Prefix() + *c.found;
    EXPECT_EQ(resolver.Resolve(Prefix(), c.name), expected) << c.name;
    // Find names the same file, with what the stat that found it saw.
    const auto found = resolver.Find(Prefix(), c.name);
    EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, expected) << c.name;
    struct stat st {};
    if (found && ::stat(found->path.c_str(), &st) == 0) {
      EXPECT_TRUE(found->facts.regular) << c.name;
      EXPECT_EQ(found->facts.size, static_cast<std::uint64_t>(st.st_size)) << c.name;
    }
    // An absolute name is the same file whatever folder the SFV lies in.
    if (c.name.starts_with('/')) {
      EXPECT_EQ(ListedNameResolver().Resolve("elsewhere/", c.name), expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace zelvo
