// The tree walk's rules: --exclude's globs, and --follow's links to folders,
// each folder entered once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/sfv_tree.h"
#include "zelvo/tree_rules.h"

namespace zelvo {
namespace {

using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

TEST(TreeRulesTest, PatternsMatchThePathOrTheName) {
  struct Case {
    std::string pattern;
    std::string path;
    bool excluded;
  };
  const std::vector<Case> cases = {
      {"old", "old", true},
      {"old", "cd1/old", true},  // a name at any depth
      {"cd1/old", "cd1/old", true},
      {"cd1/old", "cd2/cd1/old", false},  // a path from the walk's folder
      {"*.bak", "cd1/deep/x.bak", true},  // by its name
      {"*/x.bak", "cd1/x.bak", true},
      {"*/x.bak", "cd1/deep/x.bak", false},  // '*' stops at '/'
      {"cd?/*", "cd1/deep", true},
      {"cd?", "cd1/deep", false},
      {"[ab].sfv", "b.sfv", true},
      {"*.SFV", "x.sfv", false},  // letter case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.path);
    EXPECT_EQ(IsExcluded(std::vector<std::string>{c.pattern}, c.path), c.excluded);
  }
  EXPECT_FALSE(IsExcluded({}, "x.sfv"));
  EXPECT_TRUE(IsExcluded(std::vector<std::string>{"a", "x.sfv"}, "x.sfv"));
}

class TreeWalkRulesTest : public ::testing::Test {
 protected:
  // root/a.sfv, root/skip.sfv, root/sub/b.sfv, root/sub/deep/c.sfv, and
  // outside/o.sfv beside the root.
  void SetUp() override {
    for (const char* folder : {"root", "root/sub", "root/sub/deep", "outside"}) {
      ASSERT_EQ(::mkdir((dir_ / folder).c_str(), 0755), 0);
    }
    for (const char* file : {"root/a.sfv", "root/skip.sfv", "root/sub/b.sfv", "root/sub/deep/c.sfv",
                             "outside/o.sfv"}) {
      WriteFile(dir_ / file, "");
    }
  }
  // The lists found, by their paths below the root; no folder is unreadable.
  Names Walk(const TreeRules& rules, const std::string& root = "root") {
    Names found;
    WalkChecksumTree(
        dir_ / root, [&found](const SfvToCheck& list) { found.push_back(list.shown); },
        [](const FileError& error) { ADD_FAILURE() << error.what(); }, rules);
    return found;
  }
  TempDir dir_;
};

TEST_F(TreeWalkRulesTest, FollowsLinksToFoldersIntoEachFolderOnce) {
  const Names plain = {"a.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv"};
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    Names followed;                                          // with --follow
  };
  const std::vector<Case> cases = {
      {"a link to ..", {{"root/sub/up", ".."}, {"root/sub/deep/top", "../.."}}, plain},
      {"a link to a folder outside",
       {{"root/sub/out", "../../outside"}},
       {"a.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv", "sub/out/o.sfv"}},
      {"two links to one folder",
       {{"root/one", "../outside"}, {"root/two", "../outside"}},
       {"a.sfv", "one/o.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv"}},
      {"a link to a folder the walk also meets",
       {{"root/deeper", "sub/deep"}},
       {"a.sfv", "deeper/c.sfv", "skip.sfv", "sub/b.sfv"}},
      {"a link to a link to a folder",
       {{"root/hop", "sub/way"}, {"root/sub/way", "../../outside"}},
       {"a.sfv", "hop/o.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv"}},
      {"a dead link", {{"root/dead", "nowhere"}}, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [link, target] : c.links) {
      ASSERT_EQ(::symlink(target.c_str(), (dir_ / link).c_str()), 0);
    }
    EXPECT_EQ(Walk({}), plain);  // not followed
    EXPECT_EQ(Walk({{}, true}), c.followed);
    for (const auto& [link, target] : c.links) ::unlink((dir_ / link).c_str());
  }
  // The root may be a link, as always.
  ASSERT_EQ(::symlink("root", (dir_ / "named").c_str()), 0);
  EXPECT_EQ(Walk({{}, true}, "named"), plain);
}

TEST_F(TreeWalkRulesTest, PassesOverWhatIsExcluded) {
  ASSERT_EQ(::symlink("../outside", (dir_ / "root/out").c_str()), 0);
  struct Case {
    Names patterns;
    bool follow;
    Names found;
  };
  const std::vector<Case> cases = {
      {{"skip.sfv"}, false, {"a.sfv", "sub/b.sfv", "sub/deep/c.sfv"}},
      {{"sub"}, false, {"a.sfv", "skip.sfv"}},  // a folder with its tree
      {{"sub/*"}, false, {"a.sfv", "skip.sfv"}},
      {{"*/b.sfv"}, false, {"a.sfv", "skip.sfv", "sub/deep/c.sfv"}},
      {{"deep", "a.*"}, false, {"skip.sfv", "sub/b.sfv"}},
      {{"*.sfv"}, true, {}},
      {{"o.sfv"}, true, {"a.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv"}},
      {{"out"}, true, {"a.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv"}},
      {{"sub", "skip.sfv"}, true, {"a.sfv", "out/o.sfv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.patterns));
    EXPECT_EQ(Walk({c.patterns, c.follow}), c.found);
  }
}

// A tree deeper than the descriptors the walk holds, entered through a link
// halfway: the walk comes back up past the link by the folders' paths.
TEST_F(TreeWalkRulesTest, ComesBackUpPastAFollowedLinkInADeepTree) {
  std::string deep = "outside";
  std::string shown = "link/";
  for (int i = 0; i < 80; ++i) {
    deep += "/d";
    shown += "d/";
    ASSERT_EQ(::mkdir((dir_ / deep).c_str(), 0755), 0);
  }
  WriteFile(dir_ / (deep + "/z.sfv"), "");
  ASSERT_EQ(::symlink("../../../outside", (dir_ / "root/sub/deep/link").c_str()), 0);
  EXPECT_EQ(Walk({{}, true}), (Names{"a.sfv", "skip.sfv", "sub/b.sfv", "sub/deep/c.sfv",
                                     "sub/deep/" + shown + "z.sfv", "sub/deep/link/o.sfv"}));
}

}  // namespace
}  // namespace zelvo
