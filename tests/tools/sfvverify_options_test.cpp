// sfvverify with options: a whole tree, quiet runs, "--", several files at
// once, and the progress line on a terminal.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";

class SfvVerifyOptionsTest : public ToolTest {
 protected:
  SfvVerifyOptionsTest() : ToolTest(kSfvVerify) {}
  // A small collection: one SFV at the top, two below, a link back into it.
  void SetUp() override {
    MakeFile(dir_ / "check.txt", "123456789");  // CBF43926
    MakeFile(dir_ / "A.SFV", "check.txt CBF43926\r\nmissing.txt 00000000\r\n");
    MakeFile(dir_ / "notes.txt", "x.txt 8CDC1683\r\n");
    ASSERT_EQ(::mkdir((dir_ / "a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir_ / "a/c").c_str(), 0755), 0);
    MakeFile(dir_ / "a/x.txt", "x");  // 8CDC1683
    MakeFile(dir_ / "a/b.sfv", "x.txt 8CDC1683\n");
    MakeFile(dir_ / "a/c/x.txt", "x");
    MakeFile(dir_ / "a/c/z.Sfv", "x.txt 00000000\r\n");
    ASSERT_EQ(::symlink("a", (dir_ / "link").c_str()), 0);  // never followed
  }
  RunResult Verify(const std::vector<std::string>& args, RunOptions options = {}) {
    RunResult result = Run(args, options);
    if (!options.stderr_terminal) {
      EXPECT_EQ(result.errors, "");
    }
    result.output = MaskTimes(result.output);
    return result;
  }
};

const std::string kTreeSections =
    "Processing SFV: A.SFV...\n"
    "Checking file check.txt ... GOOD!\n"
    "Checking file missing.txt ... BAD!\n"
    "Processing SFV: a/b.sfv...\n"
    "Checking file x.txt ... GOOD!\n"
    "Processing SFV: a/c/z.Sfv...\n"
    "Checking file x.txt ... BAD!\n"
    "There were bad files!\n";
const std::string kTreeSummary =
    "Checked 3 SFV files: 2 good, 1 bad, 1 missing, 0 unreadable; 11 bytes read in S seconds (R "
    "MB/s)\n";

TEST_F(SfvVerifyOptionsTest, TreeRuns) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  ASSERT_EQ(::mkdir((dir_ / "empty").c_str(), 0755), 0);
  const std::string none =
      "nothing to do.\n"
      "Checked 0 SFV files: 0 good, 0 bad, 0 missing, 0 unreadable; 0 bytes read in S seconds (R "
      "MB/s)\n";
  const std::vector<Case> cases = {
      {{"-r", "."}, 1, kTitle + kTreeSections + kTreeSummary},
      {{"-r", dir_.path()}, 1, kTitle + kTreeSections + kTreeSummary},  // shown from the folder
      {{"-r", "a"},
       1,
       kTitle + "Processing SFV: b.sfv...\nChecking file x.txt ... GOOD!\n"
                "Processing SFV: c/z.Sfv...\nChecking file x.txt ... BAD!\nThere were bad files!\n"
                "Checked 2 SFV files: 1 good, 1 bad, 0 missing, 0 unreadable; 2 bytes read in S "
                "seconds (R MB/s)\n"},
      {{"-r", "link/c/"},  // a link named as the folder to walk is taken
       1,
       kTitle + "Processing SFV: z.Sfv...\nChecking file x.txt ... BAD!\nThere were bad files!\n"
                "Checked 1 SFV file: 0 good, 1 bad, 0 missing, 0 unreadable; 1 bytes read in S "
                "seconds (R MB/s)\n"},
      {{"-r", "a/c", "a/c"},
       1,
       kTitle + "Processing SFV: z.Sfv...\nChecking file x.txt ... BAD!\n"
                "Processing SFV: z.Sfv...\nChecking file x.txt ... BAD!\n"
                "There were bad files!\n"
                "Checked 2 SFV files: 0 good, 2 bad, 0 missing, 0 "
                "unreadable; 2 bytes read in S seconds (R MB/s)\n"},
      {{"-r", "empty"}, 1, kTitle + none},
      {{"-r", "nope", "check.txt"},
       1,
       kTitle + "I/O error 2: No such file or directory: nope\n" +
           "I/O error 20: Not a directory: check.txt\n" + "nothing to do.\n" +
           "Checked 0 SFV files: 0 good, 0 bad, 0 missing, 2 unreadable; 0 bytes read in S "
           "seconds (R MB/s)\n"},
      {{"-rq", "."}, 1, "MISSING: missing.txt\nBAD: a/c/x.txt\n" + kTreeSummary},
      {{"-q", "A.SFV", "a/c/z.Sfv"},
       1,
       "MISSING: missing.txt\nBAD: a/c/x.txt\nThere were bad files!\n"},
  };
  for (const Case& c : cases) {
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_EQ(result.output, c.output) << c.args[1];
  }
}

// --exclude passes over lists and folders; --follow takes the link to a/
// only where the walk has not been into a/ already.
TEST_F(SfvVerifyOptionsTest, TreeRunsExcludeAndFollow) {
  const std::string a_sections =
      "Processing SFV: a/b.sfv...\n"
      "Checking file x.txt ... GOOD!\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"-r", "--exclude", "c", "--exclude=*.SFV", "."},
       kTitle + a_sections + "All tested files were good!\n" +
           "Checked 1 SFV file: 1 good, 0 bad, 0 missing, 0 unreadable; 1 bytes read in S "
           "seconds (R MB/s)\n"},
      {{"-r", "--follow", "."}, kTitle + kTreeSections + kTreeSummary},  // a/ once
      {{"-r", "--follow", "--exclude", "a", "--exclude", "A.SFV", "."},
       kTitle + "Processing SFV: link/b.sfv...\nChecking file x.txt ... GOOD!\n" +
           "Processing SFV: link/c/z.Sfv...\nChecking file x.txt ... BAD!\n" +
           "There were bad files!\n" +
           "Checked 2 SFV files: 1 good, 1 bad, 0 missing, 0 unreadable; 2 bytes read in S "
           "seconds (R MB/s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Verify(c.args).output, c.output);
  }
}

// A missing file is named as its line names it: an absolute name as it stands.
TEST_F(SfvVerifyOptionsTest, QuietRunNamesAMissingAbsoluteName) {
  MakeFile(dir_ / "a/abs.sfv", dir_ / "gone.txt 00000000\r\nmissing.txt 00000000\r\n");
  const RunResult result = Verify({"-q", "a/abs.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "MISSING: " + dir_ / "gone.txt" + "\nMISSING: a/missing.txt\nThere were bad files!\n");
}

TEST_F(SfvVerifyOptionsTest, NamesArePrintedWithoutControlBytes) {
  const std::string evil = "evil\x1b[2J\x1b]0;x\x07.sfv";
  ASSERT_EQ(::mkdir((dir_ / "new\nline").c_str(), 0755), 0);
  MakeFile(dir_ / ("new\nline/" + evil), "x\x7f.txt 00000000\r\n");
  MakeFile(dir_ / "new\nline/x\x7f.txt", "x");
  const std::string shown_sfv = "new?line/evil?[2J?]0;x?.sfv";
  RunResult result = Verify({"-r", "new\nline"});
  EXPECT_EQ(result.output, kTitle + "Processing SFV: evil?[2J?]0;x?.sfv...\n" +
                               "Checking file x?.txt ... BAD!\nThere were bad files!\n" +
                               "Checked 1 SFV file: 0 good, 1 bad, 0 missing, 0 unreadable; 1 "
                               "bytes read in S seconds (R MB/s)\n");
  result = Verify({"new\nline/" + evil});
  EXPECT_EQ(result.output, kTitle + "Processing SFV: evil?[2J?]0;x?.sfv...\n" +
                               "Checking file x?.txt ... BAD!\nThere were bad files!\n");
  result = Verify({"-rq", "."});
  EXPECT_NE(result.output.find("BAD: new?line/x?.txt\n"), std::string::npos) << result.output;
  ASSERT_EQ(::chmod((dir_ / "new\nline").c_str(), 0), 0);
  if (::access((dir_ / "new\nline").c_str(), R_OK) != 0) {  // not as root
    result = Verify({"-r", "."});
    EXPECT_NE(result.output.find(": new?line\n"), std::string::npos) << result.output;
  }
  ASSERT_EQ(::chmod((dir_ / "new\nline").c_str(), 0755), 0);
}

TEST_F(SfvVerifyOptionsTest, QuietLinesNameTheFileAsOpened) {
  MakeFile(dir_ / "a/c/q.sfv", "X.TXT 00000000\r\nY.TXT 00000000\r\n");
  const RunResult result = Verify({"-q", "a/c/q.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "BAD: a/c/x.txt\nMISSING: a/c/Y.TXT\nThere were bad files!\n");
}

TEST_F(SfvVerifyOptionsTest, AllGoodOnlyWhenSomethingWasChecked) {
  MakeFile(dir_ / "a/c/z.Sfv", "x.txt 8CDC1683\r\n");
  RunResult result = Verify({"-r", "a"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.ends_with(
      "All tested files were good!\n"
      "Checked 2 SFV files: 2 good, 0 bad, 0 missing, 0 unreadable; 2 bytes read in S seconds (R "
      "MB/s)\n"))
      << result.output;
  result = Verify({"-q", "a/b.sfv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");  // -q: nothing at all when every file is good
  // A folder that could not be read: all checked files good, but not all checked.
  result = Verify({"-r", "a", "nope"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with(
      "I/O error 2: No such file or directory: nope\n"
      "Not every file could be checked!\n"
      "Checked 2 SFV files: 2 good, 0 bad, 0 missing, 1 unreadable; 2 bytes read in S seconds (R "
      "MB/s)\n"))
      << result.output;
  MakeFile(dir_ / "a/b.sfv", "; nothing listed\r\n");
  MakeFile(dir_ / "a/c/z.Sfv", "");
  result = Verify({"-rq", "a"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "Checked 2 SFV files: 0 good, 0 bad, 0 missing, 0 unreadable; 0 bytes read in S "
            "seconds (R MB/s)\n");
}

TEST_F(SfvVerifyOptionsTest, TreeRunGoesOnPastWhatCannotBeRead) {
  const auto nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run the tool as the user nobody";
  if (!OpenToUser(*nobody)) GTEST_SKIP() << "nobody cannot reach " << dir_.path();
  ASSERT_EQ(::chmod((dir_ / "check.txt").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir_ / "a/c").c_str(), 0), 0);
  MakeFile(dir_ / "locked.sfv", "x.txt 8CDC1683\r\n");
  ASSERT_EQ(::chmod((dir_ / "locked.sfv").c_str(), 0), 0);
  RunOptions options;
  options.user = nobody;
  const RunResult result = Verify({"-r", "."}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle +
                               "Processing SFV: A.SFV...\n"
                               "Checking file check.txt ... \n"
                               "I/O error 13: Permission denied: check.txt\n"
                               "Checking file missing.txt ... BAD!\n"
                               "Processing SFV: a/b.sfv...\n"
                               "Checking file x.txt ... GOOD!\n"
                               "I/O error 13: Permission denied: a/c\n"
                               "Processing SFV: locked.sfv...\n"
                               "I/O error 13: Permission denied: locked.sfv\n"
                               "There were bad files!\n"
                               "Checked 3 SFV files: 1 good, 0 bad, 1 missing, 3 unreadable; 1 "
                               "bytes read in S seconds (R MB/s)\n");
}

// Writes `bytes` to `name` in the open folder `folder`.
void MakeFileAt(int folder, const std::string& name, const std::string& bytes) {
  const int fd = ::openat(folder, name.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Makes the folder `top` and `depth` folders below it, one within the other,
// each made within the descriptor of the one above, so the path may grow
// longer than a path may be. `in_folder` runs in each with its descriptor,
// its level (1 to `depth`) and its path below `top`, ending in "/".
void MakeDeepTree(const std::string& top, int depth,
                  const std::function<void(int, int, const std::string&)>& in_folder) {
  const std::string part = "folder-of-the-tree-";  // 19 bytes and "/"
  ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::string path;
  for (int level = 1; level <= depth; ++level) {
    ASSERT_EQ(::mkdirat(folder, part.c_str(), 0755), 0) << level;
    const int below = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(below, 0) << level;
    ::close(folder);
    folder = below;
    path += part + "/";
    in_folder(folder, level, path);
  }
  ::close(folder);
}

// A tree far deeper than a path may be long, made one folder within the
// other's descriptor: SFVs at its bottom and halfway down (after the folder
// below it, so the walk must come back up to it) are checked, and their
// paths are printed whole.
TEST_F(SfvVerifyOptionsTest, TreesDeeperThanAPathMayBeLong) {
  constexpr int kDepth = 300;  // 6,000 bytes of path
  std::string path;
  std::string halfway;
  MakeDeepTree(dir_ / "deep", kDepth, [&](int folder, int level, const std::string& below) {
    if (level == kDepth / 2) {
      halfway = below;
      MakeFileAt(folder, "x.txt", "x");
      MakeFileAt(folder, "z.sfv", "x.txt 8CDC1683\r\n");
    }
    if (level == kDepth) {
      path = below;
      MakeFileAt(folder, "x.txt", "x");
      MakeFileAt(folder, "a.sfv", "x.txt 8CDC1683\r\ngone.txt 8CDC1683\r\n");
    }
  });
  MakeFile(dir_ / "deep/zz.sfv", "");
  ASSERT_GT(path.size(), std::size_t{PATH_MAX});

  const std::string summary =
      "Checked 3 SFV files: 2 good, 0 bad, 1 missing, 0 unreadable; 2 bytes read in S seconds (R "
      "MB/s)\n";
  RunResult result = Verify({"-r", "deep"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + "Processing SFV: " + path + "a.sfv...\n" +
                               "Checking file x.txt ... GOOD!\n" +
                               "Checking file gone.txt ... BAD!\n" + "Processing SFV: " + halfway +
                               "z.sfv...\n" + "Checking file x.txt ... GOOD!\n" +
                               "Processing SFV: zz.sfv...\n" + "There were bad files!\n" + summary);
  // The same with only a few descriptors to spare: the walk goes back up
  // through ".." most of the way.
  const std::optional<std::string> prlimit = FindProgram("prlimit");
  if (!prlimit) GTEST_SKIP() << "prlimit is missing";
  const RunResult low =
      RunProgram(*prlimit, {"--nofile=24", kSfvVerify, "-rq", "deep"}, {dir_.path()});
  EXPECT_EQ(low.status, 1);
  EXPECT_EQ(low.errors, "");
  EXPECT_EQ(MaskTimes(low.output), "MISSING: deep/" + path + "gone.txt\n" + summary);
}

// sfvmake -r lists a tree deeper than a path may be long, and sfvverify
// checks what it wrote, from the SFV's folder and from elsewhere.
TEST_F(SfvVerifyOptionsTest, TreeSfvDeeperThanAPathMayBeLong) {
  constexpr int kDepth = 250;  // 5,000 bytes of path
  std::string path;
  MakeDeepTree(dir_ / "deep", kDepth, [&](int folder, int level, const std::string& below) {
    if (level == kDepth) {
      path = below;
      MakeFileAt(folder, "x.txt", "x");
    }
  });
  MakeFile(dir_ / "deep/top.txt", "123456789");
  ASSERT_GT(path.size(), std::size_t{PATH_MAX});

  const RunResult made = RunProgram(kSfvMake, {"-r", "deep/tree.sfv", "*.txt"}, {dir_.path()});
  EXPECT_EQ(made.status, 0) << made.output.substr(0, 300);
  EXPECT_EQ(EntryLines(ReadFile(dir_ / "deep/tree.sfv")),
            (std::vector<std::string>{"top.txt CBF43926", path + "x.txt 8CDC1683"}));
  const RunResult good = Verify({"-q", "deep/tree.sfv"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.output, "");
  MakeFile(dir_ / "deep/tree.sfv",
           "top.txt CBF43926\r\n" + path + "x.txt 00000000\r\n" + path + "gone.txt 00000000\r\n");
  const RunResult result = Verify({"-q", "deep/tree.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "BAD: deep/" + path + "x.txt\nMISSING: deep/" + path +
                               "gone.txt\nThere were bad files!\n");
  // A digest list of the same tree (MD5 of "x" and of "123456789").
  MakeFile(dir_ / "deep/tree.md5",
           "25f9e794323b453885f5181f1b624d0b  top.txt\n"
           "9dd4e461268c8034f5c8564e155c67a6  " +
               path +
               "x.txt\n"
               "9dd4e461268c8034f5c8564e155c67a6  " +
               path + "gone.txt\n");
  const RunResult digests = Verify({"-q", "deep/tree.md5"});
  EXPECT_EQ(digests.status, 1);
  EXPECT_EQ(digests.output, "MISSING: deep/" + path + "gone.txt\nThere were bad files!\n");
}

// Options anywhere before "--"; -q says nothing about a good run, --status
// nothing at all, while a wrong command line is still explained.
TEST_F(SfvVerifyOptionsTest, QuietAndStatusSayOnlyWhatMatters) {
  MakeFile(dir_ / "good.sfv", "check.txt CBF43926\r\n");
  MakeFile(dir_ / "bad.sfv", "check.txt 00000000\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"good.sfv", "-q"}, 0, ""},
      {{"bad.sfv", "--quiet"}, 1, "BAD: check.txt\nThere were bad files!\n"},
      {{"--status", "good.sfv"}, 0, ""},
      {{"bad.sfv", "--status"}, 1, ""},
      {{"--status", "none.sfv"}, 1, ""},
      {{"good.sfv", "--jobs=2", "--status"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
  }
  const RunResult refused = Verify({"good.sfv", "--status", "--jobs=x"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("Option -j needs a number from 1 to 256, not x\nUsage: "),
            std::string::npos)
      << refused.output;
}

TEST_F(SfvVerifyOptionsTest, DoubleDashEndsTheOptions) {
  MakeFile(dir_ / "-x.sfv", "check.txt CBF43926\r\n");
  const RunResult result = Verify({"--", "-x.sfv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.ends_with("All tested files were good!\n")) << result.output;
  EXPECT_EQ(Verify({"--", "--help"}).output, kTitle + "nothing to do.\n");  // a name, not help
}

TEST_F(SfvVerifyOptionsTest, SameOutputOnAnyNumberOfThreads) {
  // A big file first and many small ones after it: the small ones finish first.
  MakeFile(dir_ / "a/big.bin", std::string(24 << 20, 'b'));
  std::string lines = "big.bin 00000000\r\n";
  for (int i = 0; i < 50; ++i) {
    const std::string name = "f" + std::to_string(i);
    MakeFile(dir_ / "a/" + name, "x");
    lines += name + (i % 7 == 3 ? " 00000000" : " 8CDC1683") + "\r\n";
    if (i % 11 == 5) lines += "gone" + std::to_string(i) + " 8CDC1683\n";
  }
  MakeFile(dir_ / "a/many.sfv", lines);
  const std::vector<std::vector<std::string>> arg_lists = {
      {"-r", "."}, {"-rq", "."}, {"a/many.sfv", "A.SFV", "a/*.sfv"}, {"-q", "a/many.sfv"}};
  for (const auto& args : arg_lists) {
    std::vector<std::string> one{"-j", "1"};
    one.insert(one.end(), args.begin(), args.end());
    const RunResult expected = Verify(one);
    EXPECT_NE(expected.output.find("BAD"), std::string::npos);
    for (const std::string jobs : {"2", "4", "16"}) {
      std::vector<std::string> several{"-j", jobs};
      several.insert(several.end(), args.begin(), args.end());
      const RunResult result = Verify(several);
      EXPECT_EQ(result.status, expected.status) << args[1] << " with -j " << jobs;
      EXPECT_EQ(result.output, expected.output) << args[1] << " with -j " << jobs;
    }
  }
}

TEST_F(SfvVerifyOptionsTest, ProgressOnATerminalOnlyForBigFiles) {
  // A sparse file over 64 MiB, read with the slowest kernel and large enough
  // that the line shows even when every core reads it.
  const int fd = ::open((dir_ / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 256 << 20), 0);
  ::close(fd);
  MakeFile(dir_ / "x.sfv", "check.txt CBF43926\r\nhuge.bin 00000000\r\n");
  ::setenv("ZELVO_CRC_KERNEL", "bytewise", 1);
  RunOptions terminal;
  terminal.stderr_terminal = true;
  const RunResult plain = Verify({"x.sfv"});
  for (const std::string jobs : {"1", "2"}) {
    const RunResult shown = Verify({"-j", jobs, "x.sfv"}, terminal);
    EXPECT_EQ(shown.status, plain.status);
    EXPECT_EQ(shown.output, plain.output);  // standard output is untouched
    // Standard output is no terminal: the line names its file, goes back to
    // its start, and is finally blanked out.
    EXPECT_TRUE(std::regex_search(shown.errors, std::regex(R"(huge\.bin  +\d+% +\d+\.\d MB/s\r)")))
        << shown.errors;
    const std::size_t width = std::string("huge.bin  100%      0.0 MB/s").size();
    EXPECT_TRUE(shown.errors.ends_with(std::string(width, ' ') + "\r")) << shown.errors;
  }
  ::unsetenv("ZELVO_CRC_KERNEL");
  MakeFile(dir_ / "x.sfv", "check.txt CBF43926\r\n");
  EXPECT_EQ(Verify({"x.sfv"}, terminal).errors, "");
}

}  // namespace
}  // namespace zelvo::testing
