// sfvverify -e (the CRC in a file's own name) and -u (files beside an SFV
// that no SFV there lists), on small trees on disk.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";

class SfvVerifyNamesTest : public ::testing::Test {
 protected:
  // Every run is the same on four threads.
  RunResult Verify(const std::vector<std::string>& args) {
    return VerifyAlsoOnFourThreads(dir_.path(), args);
  }
  void Folder(const std::string& name) { ASSERT_EQ(::mkdir((dir_ / name).c_str(), 0755), 0); }

  TempDir dir_;
};

TEST_F(SfvVerifyNamesTest, EmbeddedCrcOfEachFile) {
  // "x" has the CRC 8CDC1683.
  MakeFile(dir_ / "Show - 01 [8CDC1683].mkv", "x");
  MakeFile(dir_ / "Show - 02 (8cdc1683).mkv", "x");             // lower case, parentheses
  MakeFile(dir_ / "Show - 03 [00000000] [8CDC1683].mkv", "x");  // the last group counts
  MakeFile(dir_ / "Show - 04 [8CDC1683] [00000000].mkv", "x");
  MakeFile(dir_ / "Show - 05 [08CDC1683].mkv", "x");  // nine digits: no CRC
  MakeFile(dir_ / "Show - 06.mkv", "x");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::string good1 = "Checking file Show - 01 [8CDC1683].mkv ... GOOD!\n";
  const std::string good2 = "Checking file Show - 02 (8cdc1683).mkv ... GOOD!\n";
  const std::string good3 = "Checking file Show - 03 [00000000] [8CDC1683].mkv ... GOOD!\n";
  const std::string bad4 = "Checking file Show - 04 [8CDC1683] [00000000].mkv ... BAD!\n";
  const std::string none5 = "Checking file Show - 05 [08CDC1683].mkv ... no CRC in the name\n";
  const std::string none6 = "Checking file Show - 06.mkv ... no CRC in the name\n";
  const std::vector<Case> cases = {
      {{"-e", "Show - 01 [8CDC1683].mkv", "Show - 02 (8cdc1683).mkv",
        "Show - 03 [00000000] [8CDC1683].mkv"},
       0,
       kTitle + good1 + good2 + good3 + "All tested files were good!\n"},
      {{"--embedded", "Show - 04 [8CDC1683] [00000000].mkv", "Show - 05 [08CDC1683].mkv",
        "Show - 01 [8CDC1683].mkv", "Show - 06.mkv"},
       1,
       kTitle + bad4 + none5 + good1 + none6 + "There were bad files!\n"},
      {{"-e", "Show - 05 [08CDC1683].mkv", "Show - 06.mkv"},
       1,
       kTitle + none5 + none6 + "nothing to do.\n"},
      {{"-e", "Show - 01 [8CDC1683].mkv", "Show - 06.mkv"},
       0,
       kTitle + good1 + none6 + "All tested files were good!\n"},
      {{"-e", "Gone [8CDC1683].mkv"},
       1,
       kTitle + "Checking file Gone [8CDC1683].mkv ... BAD!\nThere were bad files!\n"},
      {{"-eq", "Show - 04 [8CDC1683] [00000000].mkv", "Show - 06.mkv", "Gone [8CDC1683].mkv",
        "Show - 01 [8CDC1683].mkv"},
       1,
       "BAD: Show - 04 [8CDC1683] [00000000].mkv\nMISSING: Gone [8CDC1683].mkv\n"
       "There were bad files!\n"},
      {{"-eq", "Show - 01 [8CDC1683].mkv"}, 0, ""},  // -q: nothing when every file is good
  };
  for (const Case& c : cases) {
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_EQ(result.output, c.output) << c.args[1];
  }
}

TEST_F(SfvVerifyNamesTest, EmbeddedCrcOverATree) {
  Folder("season");
  Folder("season/extras");
  Folder("elsewhere");
  MakeFile(dir_ / "season/e01 [8CDC1683].mkv", "x");
  MakeFile(dir_ / "season/e02 [8CDC1683].mkv", "y");
  MakeFile(dir_ / "season/notes.txt", "x");  // no CRC: not looked at
  MakeFile(dir_ / "season/extras/op (8CDC1683).mkv", "x");
  MakeFile(dir_ / "elsewhere/far [00000000].mkv", "x");
  ASSERT_EQ(::symlink("../elsewhere", (dir_ / "season/link").c_str()), 0);  // not followed
  RunResult result = Verify({"-er", "season"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle +
                               "Checking file season/e01 [8CDC1683].mkv ... GOOD!\n"
                               "Checking file season/e02 [8CDC1683].mkv ... BAD!\n"
                               "Checking file season/extras/op (8CDC1683).mkv ... GOOD!\n"
                               "There were bad files!\n"
                               "Checked by the CRC in their names: 2 good, 1 bad, 0 missing, 0 "
                               "unreadable; 3 bytes read in S seconds (R MB/s)\n");
  result = Verify({"-erq", "season/extras", "elsewhere"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "BAD: elsewhere/far [00000000].mkv\n"
            "Checked by the CRC in their names: 1 good, 1 bad, 0 missing, 0 unreadable; 2 bytes "
            "read in S seconds (R MB/s)\n");
  result = Verify({"-er", "elsewhere/nope"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with(
      "nothing to do.\nChecked by the CRC in their names: 0 good, 0 bad, 0 missing, 1 "
      "unreadable; 0 bytes read in S seconds (R MB/s)\n"))
      << result.output;
}

TEST_F(SfvVerifyNamesTest, UnlistedFiles) {
  Folder("sub");
  Folder("notnamed");
  for (const char* name : {"cd1.r00", "CD1.R01", "cd1.r02", "cd2.r00", "readme.nfo", "sub/a.r00",
                           "sub/b.r00", "notnamed/c.r00", "other.SFV", ".zelvo-abcdefgh.part"}) {
    MakeFile(dir_ / name, "x");
  }
  // cd1.r01 is listed in another letter case, sub/b.r00 with a backslash,
  // cd2.r00 only by the other SFV of the folder.
  MakeFile(dir_ / "cd1.sfv",
           "cd1.r00 8CDC1683\r\ncd1.r01 8CDC1683\r\nsub/a.r00 8CDC1683\r\ngone 8CDC1683\r\n");
  MakeFile(dir_ / "cd2.sfv", "; comment\r\ncd2.r00 8CDC1683\r\nsub\\b.r00 00000000\r\n");
  const std::string cd1_lines =
      "Processing SFV: cd1.sfv...\n"
      "Checking file cd1.r00 ... GOOD!\n"
      "Checking file cd1.r01 ... GOOD!\n"
      "Checking file sub/a.r00 ... GOOD!\n"
      "Checking file gone ... BAD!\n";
  const std::string unlisted = "UNLISTED: cd1.r02\nUNLISTED: readme.nfo\n";
  RunResult result = Verify({"-u", "cd1.sfv"});
  EXPECT_EQ(result.status, 1);  // as without -u: "gone" is missing
  EXPECT_EQ(result.output, kTitle + cd1_lines + unlisted + "There were bad files!\n");
  result = Verify({"--unlisted", "-q", "cd1.sfv"});
  EXPECT_EQ(result.output, "MISSING: gone\n" + unlisted + "There were bad files!\n");
  // Without -u the same run prints what it printed before.
  result = Verify({"cd1.sfv"});
  EXPECT_EQ(result.output, kTitle + cd1_lines + "There were bad files!\n");

  MakeFile(dir_ / "cd1.sfv", "cd1.r00 8CDC1683\r\ncd1.r01 8CDC1683\r\ncd1.r02 8CDC1683\r\n");
  ::unlink((dir_ / "readme.nfo").c_str());
  result = Verify({"-u", "cd1.sfv"});
  EXPECT_EQ(result.status, 0);
  // Only cd2.sfv names sub/ now; its other file is unlisted for cd1.sfv too.
  EXPECT_TRUE(
      result.output.ends_with("Checking file cd1.r02 ... GOOD!\n"
                              "UNLISTED: sub/a.r00\n"
                              "All tested files were good!\n"))
      << result.output;
  MakeFile(dir_ / "cd2.sfv", "cd2.r00 8CDC1683\r\n");
  result = Verify({"-u", "cd1.sfv"});
  EXPECT_TRUE(
      result.output.ends_with("Checking file cd1.r02 ... GOOD!\n"
                              "All tested files were good!\n"))
      << result.output;  // no line names sub/: its files are not looked at

  // -r: each SFV's folder in turn.
  result = Verify({"-ru", "sub"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + "nothing to do.\n" +
                               "Checked 0 SFV files: 0 good, 0 bad, 0 missing, 0 unreadable; 0 "
                               "bytes read in S seconds (R MB/s)\n");
  MakeFile(dir_ / "sub/s.sfv", "a.r00 8CDC1683\r\n");
  result = Verify({"-ru", "."});
  EXPECT_NE(result.output.find("Processing SFV: sub/s.sfv...\n"
                               "Checking file a.r00 ... GOOD!\n"
                               "UNLISTED: sub/b.r00\n"),
            std::string::npos)
      << result.output;
}

// -u looks into the subfolders an SFV's lines name as sfvmake -r walks: a
// link to a folder elsewhere (here to one like /etc) is not looked into but
// with --follow, though the file a line names through it is checked.
TEST_F(SfvVerifyNamesTest, UnlistedNotThroughLinksToFolders) {
  Folder("etc");
  Folder("release");
  Folder("release/sub");
  for (const char* name :
       {"etc/hostname", "etc/passwd", "release/a.r00", "release/sub/b.r00", "release/sub/c.r00"}) {
    MakeFile(dir_ / name, "x");
  }
  ASSERT_EQ(::symlink((dir_ / "etc").c_str(), (dir_ / "release/sub/etclink").c_str()), 0);
  MakeFile(dir_ / "release/r.sfv",
           "a.r00 8CDC1683\r\nsub/c.r00 8CDC1683\r\nsub/etclink/hostname 8CDC1683\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"-u", "release/r.sfv"},
       kTitle +
           "Processing SFV: r.sfv...\nChecking file a.r00 ... GOOD!\nChecking file sub/c.r00 ... "
           "GOOD!\nChecking file sub/etclink/hostname ... GOOD!\nUNLISTED: release/sub/b.r00\nAll "
           "tested files were "
           "good!\n"},
      {{"-qu", "release/r.sfv"}, "UNLISTED: release/sub/b.r00\nAll tested files were good!\n"},
      {{"-rqu", "release"},
       "UNLISTED: release/sub/b.r00\nChecked 1 SFV file: 3 good, 0 bad, 0 missing, 0 unreadable; "
       "3 bytes read in S seconds (R MB/s)\n"},
      {{"-rqu", "--follow", "release"},
       "UNLISTED: release/sub/b.r00\nUNLISTED: release/sub/etclink/passwd\nChecked 1 SFV file: 3 "
       "good, 0 bad, 0 missing, 0 unreadable; 3 bytes read in S seconds (R MB/s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
  }
}

// -e takes a name as the user wrote it: no other letter case, no trimming.
TEST_F(SfvVerifyNamesTest, EmbeddedNamesAsWritten) {
  MakeFile(dir_ / "[Grp] Show - 01 [8CDC1683].mkv", "x");
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"-e", "[grp] show - 01 [8cdc1683].MKV"},
       kTitle + "Checking file [grp] show - 01 [8cdc1683].MKV ... BAD!\nThere were bad files!\n"},
      {{"-qe", "[Grp] Show - 01 [8CDC1683].mkv ", "none.txt"},
       "MISSING: [Grp] Show - 01 [8CDC1683].mkv \nMISSING: none.txt\nThere were bad files!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output);
  }
}

// -e and -er report a file they cannot read and go on.
TEST_F(SfvVerifyNamesTest, EmbeddedPastWhatCannotBeRead) {
  TempDir bin;
  std::string why;
  const std::optional<PlainUserRun> plain =
      RunAsPlainUser(kSfvVerify, dir_.path(), bin.path(), why);
  if (!plain) GTEST_SKIP() << why;
  Folder("e");
  MakeFile(dir_ / "e/a [8CDC1683].mkv", "x");
  MakeFile(dir_ / "e/b [8CDC1683].mkv", "x");
  MakeFile(dir_ / "e/c [8CDC1683].mkv", "x");
  ASSERT_EQ(::chmod((dir_ / "e/b [8CDC1683].mkv").c_str(), 0), 0);
  const std::string lines =
      "Checking file e/a [8CDC1683].mkv ... GOOD!\n"
      "Checking file e/b [8CDC1683].mkv ... \n"
      "I/O error 13: Permission denied: e/b [8CDC1683].mkv\n"
      "Checking file e/c [8CDC1683].mkv ... GOOD!\n"
      "Not every file could be checked!\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"-e", "e/a [8CDC1683].mkv", "e/b [8CDC1683].mkv", "e/c [8CDC1683].mkv"}, kTitle + lines},
      {{"-er", "e"},
       kTitle + lines +
           "Checked by the CRC in their names: 2 good, 0 bad, 0 missing, 1 unreadable; 2 bytes "
           "read in S seconds (R MB/s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunResult result = RunProgram(plain->program, c.args, plain->options);
    result.output = MaskTimes(result.output);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output);
  }
}

// A folder that may be entered but not listed: a name found as it stands is
// checked, one that is not there is missing, and the run goes on.
TEST_F(SfvVerifyNamesTest, FolderThatCannotBeListed) {
  TempDir bin;
  std::string why;
  const std::optional<PlainUserRun> plain =
      RunAsPlainUser(kSfvVerify, dir_.path(), bin.path(), why);
  if (!plain) GTEST_SKIP() << why;
  Folder("d");
  MakeFile(dir_ / "d/x", "x");
  MakeFile(dir_ / "d/a.sfv", "gone 8CDC1683\r\nX 8CDC1683\r\nx 8CDC1683\r\n");
  ASSERT_EQ(::chmod((dir_ / "d").c_str(), 0711), 0);
  const std::string lines =
      "Checking file gone ... BAD!\nChecking file X ... BAD!\nChecking file x ... GOOD!\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"d/a.sfv"}, kTitle + "Processing SFV: a.sfv...\n" + lines + "There were bad files!\n"},
      {{"-q", "d/a.sfv"}, "MISSING: d/gone\nMISSING: d/X\nThere were bad files!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult result = RunProgram(plain->program, c.args, plain->options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output);
  }
  ASSERT_EQ(::chmod((dir_ / "d").c_str(), 0755), 0);
}

TEST_F(SfvVerifyNamesTest, UnlistedOncePerFolderByName) {
  Folder("d");
  for (const char* name : {"d/x", "d/y", "d/extra.txt"}) MakeFile(dir_ / name, "x");
  MakeFile(dir_ / "d/a.sfv", "x 8CDC1683\r\nlink 8CDC1683\r\n");
  MakeFile(dir_ / "d/b.sfv", "./Y 8CDC1683\r\n");  // y in another letter case
  // A hard link under another name, and a link no line names, are files of
  // their own names; a dead link is no file.
  ASSERT_EQ(::link((dir_ / "d/x").c_str(), (dir_ / "d/hard").c_str()), 0);
  ASSERT_EQ(::symlink("x", (dir_ / "d/link").c_str()), 0);
  ASSERT_EQ(::symlink("y", (dir_ / "d/soft").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (dir_ / "d/dead").c_str()), 0);
  const std::string unlisted = "UNLISTED: d/extra.txt\nUNLISTED: d/hard\nUNLISTED: d/soft\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      // The folder's lines once, after the first of its SFVs the run checks.
      {{"-q", "-u", "d/a.sfv", "d/b.sfv"}, unlisted + "All tested files were good!\n"},
      {{"-q", "-u", "d/b.sfv", "d/a.sfv", "d/*.sfv"}, unlisted + "All tested files were good!\n"},
      {{"-u", "d/b.sfv", "d/a.sfv"},
       kTitle + "Processing SFV: b.sfv...\nChecking file ./Y ... GOOD!\n" + unlisted +
           "Processing SFV: a.sfv...\nChecking file x ... GOOD!\nChecking file link ... "
           "GOOD!\nAll tested files were good!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
  }
  const RunResult tree = Verify({"-rqu", "."});
  EXPECT_EQ(tree.output, unlisted +
                             "Checked 2 SFV files: 3 good, 0 bad, 0 missing, 0 unreadable; 3 "
                             "bytes read in S seconds (R MB/s)\n");
}

// What -u cannot read is reported with its path as opened, and the run goes on.
TEST_F(SfvVerifyNamesTest, UnlistedPastWhatCannotBeRead) {
  TempDir bin;
  std::string why;
  const std::optional<PlainUserRun> plain =
      RunAsPlainUser(kSfvVerify, dir_.path(), bin.path(), why);
  if (!plain) GTEST_SKIP() << why;
  Folder("ut");
  Folder("ut/s1");
  Folder("ut/s1/sub");
  Folder("later");
  MakeFile(dir_ / "ut/s1/x", "x");
  MakeFile(dir_ / "ut/s1/extra.txt", "x");
  MakeFile(dir_ / "ut/s1/sub/y", "x");
  MakeFile(dir_ / "ut/s1/a.sfv", "x 8CDC1683\r\nsub/y 8CDC1683\r\n");
  MakeFile(dir_ / "ut/s1/OTHER.SFV", "extra.txt 8CDC1683\r\n");
  MakeFile(dir_ / "later/l.sfv", "l 8CDC1683\r\n");
  MakeFile(dir_ / "later/l", "x");
  struct Case {
    std::string locked;  // mode 000
    std::vector<std::string> args;
    std::string output;
    mode_t mode = 0;
  };
  const std::string later = "Processing SFV: l.sfv...\nChecking file l ... GOOD!\n";
  const std::vector<Case> cases = {
      {"ut/s1/OTHER.SFV",
       {"-u", "ut/s1/a.sfv", "later/l.sfv"},
       "Processing SFV: a.sfv...\nChecking file x ... GOOD!\nChecking file sub/y ... GOOD!\n"
       "I/O error 13: Permission denied: ut/s1/OTHER.SFV\nUNLISTED: ut/s1/extra.txt\n" +
           later + "Not every file could be checked!\n"},
      {"ut/s1/OTHER.SFV",
       {"-qu", "ut/s1/a.sfv", "later/l.sfv"},
       "I/O error 13: Permission denied: ut/s1/OTHER.SFV\nUNLISTED: ut/s1/extra.txt\n"
       "Not every file could be checked!\n"},
      {"ut/s1/OTHER.SFV",
       {"-rqu", "ut", "later"},
       // The walk checks OTHER.SFV too: it is reported once, from the start directory.
       "I/O error 13: Permission denied: ut/s1/OTHER.SFV\nUNLISTED: ut/s1/extra.txt\n"
       "Checked 3 SFV files: 3 good, 0 bad, 0 missing, 1 unreadable; 3 bytes read in S seconds "
       "(R MB/s)\n"},
      {"ut/s1/OTHER.SFV",
       {"-ru", "ut"},
       "Processing SFV: s1/OTHER.SFV...\nI/O error 13: Permission denied: ut/s1/OTHER.SFV\n"
       "Processing SFV: s1/a.sfv...\nChecking file x ... GOOD!\nChecking file sub/y ... GOOD!\n"
       "UNLISTED: ut/s1/extra.txt\nNot every file could be checked!\n"
       "Checked 2 SFV files: 2 good, 0 bad, 0 missing, 1 unreadable; 2 bytes read in S seconds "
       "(R MB/s)\n"},
      // A subfolder the lines name that can be entered but not listed.
      {"ut/s1/sub",
       {"-qu", "ut/s1/a.sfv", "later/l.sfv"},
       "I/O error 13: Permission denied: ut/s1/sub/\nNot every file could be checked!\n",
       0711},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    struct stat before {};
    ASSERT_EQ(::stat((dir_ / c.locked).c_str(), &before), 0);
    ASSERT_EQ(::chmod((dir_ / c.locked).c_str(), c.mode), 0);
    RunResult result = RunProgram(plain->program, c.args, plain->options);
    ASSERT_EQ(::chmod((dir_ / c.locked).c_str(), before.st_mode & 07777), 0);
    result.output = MaskTimes(result.output);
    EXPECT_EQ(result.status, 1);
    const bool quiet = c.args[0].find('q') != std::string::npos;
    EXPECT_EQ(result.output, (quiet ? "" : kTitle) + c.output);
  }
}

}  // namespace
}  // namespace zelvo::testing
