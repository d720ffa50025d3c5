/*
 * Runs sfvverify on small SFV files laid out in a test folder and compares its exit status and
 * standard output with text put together here. SetUp provides data files with known CRCs, a test
 * writes the SFV that lists them, and Verify runs the tool and demands an empty standard error.
 * The expected text is the title, then Processing and Checked lines in the order the tool should
 * print them, then a closing line. ReaderTable goes another way: it takes its SFVs from a shared
 * table, starts the program itself and compares just the verdicts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reader_table.h"
#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";
const std::string kAllGood = "All tested files were good!\n";
const std::string kBadFiles = "There were bad files!\n";
const std::string kNothingToDo = "nothing to do.\n";

std::string Processing(const std::string& sfv) {
  return "Processing SFV: " + sfv + "...\n";
}
// A missing file and a wrong CRC both read BAD!, so `good` false stands for either. A file that
// exists but may not be read gets no verdict, and its line is written out by hand in
// UnreadableFiles.
std::string Checked(const std::string& name, bool good) {
  return "Checking file " + name + " ... " + (good ? "GOOD!\n" : "BAD!\n");
}

// GoogleTest builds a new fixture and calls SetUp before each test. The mkdir and mkfifo there
// must succeed, so dir_ has to start out without "sub" and "pipe".
class SfvVerifyTest : public ToolTest {
 protected:
  SfvVerifyTest() : ToolTest(kSfvVerify) {}
  void SetUp() override {
    MakeFile(dir_ / "check.txt", "123456789");  // CBF43926
    MakeFile(dir_ / "my song.mp3", "x");        // 8CDC1683
    // The name looks like a CRC but is not that of its content, so a test can tell whether digits
    // were taken from the name or from the file.
    MakeFile(dir_ / "CBF43926.txt", "abc");     // 352441C2
    MakeFile(dir_ / "empty.dat", "");
    ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
    // Nothing ever writes to this FIFO: a plain blocking open for reading would wait for ever, so
    // a tool that tried it would hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  }
  // The exit status is left to the caller. EXPECT is used because ASSERT returns without a value
  // and so does not compile in a function that returns a result.
  RunResult Verify(const std::vector<std::string>& args, RunOptions options = {}) {
    RunResult result = Run(args, options);
    EXPECT_EQ(result.errors, "");
    return result;
  }
};

// One SFV line and what the check says about it.
struct LineCase {
  // Without its line end, which the test adds.
  std::string line;
  // False when the tool must pass over the line in silence; `name` and `good` are then not looked
  // at.
  bool checked;
  // As printed, which may differ from the bytes in the line: control bytes have become '?'.
  std::string name;
  bool good;
};

TEST_F(SfvVerifyTest, JudgesEachLine) {
  const std::vector<LineCase> cases = {
      {"check.txt CBF43926", true, "check.txt", true},
      {"check.txt cbf43926", true, "check.txt", true},  // lower-case digits
      {"check.txt CBF43926 trailing words", true, "check.txt", true},
      {"check.txt 00000000", true, "check.txt", false},
      {"CHECK.TXT CBF43926", true, "CHECK.TXT", true},      // found in another letter case
      {"my song.mp3 8CDC1683", true, "my song.mp3", true},  // a name with a blank
      {"my song.mp3 8cdc1683 \t", true, "my song.mp3", true},
      {"my song.mp3 8CDC1683 x", true, "my", false},  // first-blank rule: no file "my"
      {"CBF43926.txt 00000000", true, "CBF43926.txt", false},
      {"check.txt CBF43926.txt", true, "check.txt", true},  // the CRC anywhere in the line
      {"empty.dat 00000000", true, "empty.dat", true},
      {"missing.txt FFFFFFFF", true, "missing.txt", false},  // missing is never good
      {"sub FFFFFFFF", true, "sub", false},                  // a folder is no file
      {"pipe FFFFFFFF", true, "pipe", false},                // nor is a FIFO
      {" CBF43926", true, "", false},
      {"check.txt\tCBF43926", true, "check.txt?CBF43926", false},  // a tab is printed as '?'
      {"123456789", true, "123456789", false},                     // 9 characters: checked
      {"12345678", false, "", false},                              // 8: skipped
      {"", false, "", false},
      {"na;me.txt CBF43926", false, "", false},
      {"; check.txt CBF43926", false, "", false},
      {"x\x1B]0;title\x07 00000000", false, "", false},       // ";": a comment
      {"x\x1B[2J\x7F\ty 00000000", true, "x?[2J??y", false},  // control bytes shown as '?'
  };
  // The SFV and the expected output grow side by side. A skipped row adds a line to the SFV and
  // nothing to `expected`, so any output for it makes the comparison fail. All rows share one run,
  // which ends with status 1 because some of them are bad.
  std::string sfv, expected = kTitle + Processing("x.sfv");
  for (const LineCase& c : cases) {
    sfv += c.line + "\r\n";
    if (c.checked) expected += Checked(c.name, c.good);
  }
  MakeFile(dir_ / "x.sfv", sfv);
  const RunResult result = Verify({"x.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, expected + kBadFiles);
}

TEST_F(SfvVerifyTest, AnyLineEnds) {
  const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  for (const std::string& end : ends) {
    // The last entry must count both when the file stops right after its CRC and when a line end
    // follows.
    for (const std::string& last : {std::string(), end}) {
      MakeFile(dir_ / "x.sfv", "; made elsewhere" + end + "check.txt CBF43926" + end +
                                   "my song.mp3 8CDC1683" + last);
      const RunResult result = Verify({"x.sfv"});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) +
                                   Checked("my song.mp3", true) + kAllGood);
    }
  }
  // LF CR is two line ends; nothing after a Ctrl-Z is read.
  MakeFile(dir_ / "x.sfv", "check.txt CBF43926\n\r\x1Amissing.txt 00000000\r\n");
  // The CR after the LF yields an empty line, which is skipped. If the text after Ctrl-Z were
  // read, missing.txt would add a BAD! line and change the closing line.
  const RunResult result = Verify({"x.sfv"});
  EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) + kAllGood);
}

TEST_F(SfvVerifyTest, ByteOrderMarkBeforeTheFirstLine) {
  // The UTF-8 mark. Left in the line it would become part of the first name, and check.txt would
  // be reported BAD!.
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
    MakeFile(dir_ / "x.sfv", mark + "check.txt CBF43926" + end + "my song.mp3 8CDC1683" + end);
    const RunResult result = Verify({"x.sfv"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) +
                                 Checked("my song.mp3", true) + kAllGood);
  }
}

TEST_F(SfvVerifyTest, NothingToCheckIsNoSuccess) {
  // An empty file, comments alone, lines of at most 8 characters, and a Ctrl-Z before the first
  // entry. The last literal is split because 'c' is a hex digit and would be taken into the \x1A
  // escape.
  const std::vector<std::string> sfv_texts = {"", "; only\r\n;\r\n", "short\r\n\r\n12345678\n",
                                              "\x1A"
                                              "check.txt CBF43926\r\n"};
  for (const std::string& text : sfv_texts) {
    MakeFile(dir_ / "x.sfv", text);
    const RunResult result = Verify({"x.sfv"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + kNothingToDo);
  }
}

TEST_F(SfvVerifyTest, ArgumentsThatMatchNothing) {
  // This good SFV is the bait: if the tool dropped a folder part it cannot enter, typo/a.sfv and
  // check.txt/a.sfv would find it and print a Processing line.
  MakeFile(dir_ / "a.sfv", "check.txt CBF43926\r\n");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.sfv").c_str(), 0644), 0);
  // A folder part that is not there is not the current folder.
  const std::vector<std::vector<std::string>> arg_lists = {
      {"*.rar"}, {"missing.sfv"}, {"pipe.sfv"}, {"typo/a.sfv"}, {"check.txt/a.sfv"}};
  for (const auto& args : arg_lists) {
    const RunResult result = Verify(args);
    EXPECT_EQ(result.status, 1) << args.back();
    EXPECT_EQ(result.output, kTitle + kNothingToDo) << args.back();
  }
}

// Of several arguments, each is taken in turn: one that matches nothing is
// named where it comes, the others are checked, and the run cannot end good.
TEST_F(SfvVerifyTest, SeveralArgumentsSomeMatchNothing) {
  MakeFile(dir_ / "a.sfv", "check.txt CBF43926\r\n");
  MakeFile(dir_ / "b.sfv", "check.txt 00000000\r\n");
  MakeFile(dir_ / "c.sfv", "; no entry lines\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  };
  // The closing line when what was checked is good but an argument matched nothing. A bad file
  // outranks it, as with typo.sfv and b.sfv, and if no entry was checked at all the run ends with
  // "nothing to do." instead, as with c.sfv and typo.sfv.
  const std::string kNotEvery = "Not every file could be checked!\n";
  const std::vector<Case> cases = {
      {{"a.sfv", "typo.sfv"},
       Processing("a.sfv") + Checked("check.txt", true) + "nothing to do: typo.sfv\n" + kNotEvery,
       1},
      {{"typo.sfv", "b.sfv"},
       "nothing to do: typo.sfv\n" + Processing("b.sfv") + Checked("check.txt", false) + kBadFiles,
       1},
      {{"*.rar", "a.sfv", "typo/*.sfv"},
       "nothing to do: *.rar\n" + Processing("a.sfv") + Checked("check.txt", true) +
           "nothing to do: typo/*.sfv\n" + kNotEvery,
       1},
      {{"typo.sfv", "*.rar"}, "nothing to do: typo.sfv\nnothing to do: *.rar\n" + kNothingToDo, 1},
      {{"c.sfv", "typo.sfv"}, Processing("c.sfv") + "nothing to do: typo.sfv\n" + kNothingToDo, 1},
      {{"a.sfv", "a.sfv"},
       Processing("a.sfv") + Checked("check.txt", true) + Processing("a.sfv") +
           Checked("check.txt", true) + kAllGood,
       0},
  };
  for (const Case& c : cases) {
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.front();
    EXPECT_EQ(result.output, kTitle + c.output) << c.args.front();
  }
}

// The table every reader shares: sfvverify gives each row its verdict, from
// the SFV's folder and from any other start folder alike.
TEST_F(SfvVerifyTest, ReaderTable) {
  TempDir table_dir;
  ASSERT_EQ(::chmod(table_dir.path().c_str(), 0755), 0);
  const std::vector<ReaderSfv> table = MakeReaderTable(table_dir.path());
  const auto nobody = UnprivilegedUser();
  // The switch to the other user is made only if that user exists and can reach the table;
  // otherwise the rows still run, as the current user.
  const bool as_nobody = nobody && CanReach(*nobody, table_dir.path());
  std::string program = kSfvVerify;
  if (as_nobody) program = ProgramForUser(kSfvVerify, table_dir.path(), bin_.path(), *nobody);
  for (const ReaderSfv& sfv : table) {
    std::string expected;
    // One letter a row, in order: rows good, bad, good give "GBG". A missing or extra verdict
    // therefore shows up as well as a wrong one.
    for (const ReaderRow& row : sfv.rows) expected += row.good ? "G" : "B";
    // The same SFV twice: by its relative path from the table's folder, and by its full path from
    // "/".
    for (const auto& [folder, arg] : {std::pair(table_dir.path(), sfv.path),
                                      std::pair(std::string("/"), table_dir / sfv.path)}) {
      RunOptions options;
      options.folder = folder;
      // Root is not held back by permission bits, so a read-only folder means something only to an
      // unprivileged user.
      if (sfv.read_only_folder && as_nobody) options.user = nobody;
      const RunResult result = RunProgram(program, {arg}, options);
      std::string verdicts;
      // " ... " is 5 bytes long, so the verdict starts at `at` + 5; the ++at keeps the next search
      // from finding the same place again. Text that is neither verdict becomes "?", which matches
      // no expected letter.
      for (std::size_t at = 0; (at = result.output.find(" ... ", at)) != std::string::npos; ++at) {
        const std::string_view rest = std::string_view(result.output).substr(at + 5);
        verdicts += rest.starts_with("GOOD!\n") ? "G" : rest.starts_with("BAD!\n") ? "B" : "?";
      }
      EXPECT_EQ(verdicts, expected) << sfv.path << " from " << folder << "\n" << result.output;
      EXPECT_EQ(result.status, 1) << sfv.path;  // every SFV lists a damaged file
    }
  }
}

TEST_F(SfvVerifyTest, SeveralSfvFiles) {
  // Made before a.sfv but expected after it: the matches of a mask come in name order. The mask
  // *.SFV also has to match lower-case names.
  MakeFile(dir_ / "b.sfv", "check.txt 00000000\r\n");
  MakeFile(dir_ / "a.sfv", "check.txt CBF43926\r\n");
  // Its content differs from the check.txt above, so the CRC 8CDC1683 in c.sfv is good only if the
  // name is looked up in "sub".
  MakeFile(dir_ / "sub/check.txt", "x");
  MakeFile(dir_ / "sub/c.sfv", "check.txt 8CDC1683\r\n");  // names resolve in the SFV's folder

  RunResult result = Verify({"*.SFV"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + Processing("a.sfv") + Checked("check.txt", true) +
                               Processing("b.sfv") + Checked("check.txt", false) + kBadFiles);

  // Names given one by one keep the order of the command line, so c.sfv comes before a.sfv.
  result = Verify({"sub/c.sfv", "a.sfv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kTitle + Processing("c.sfv") + Checked("check.txt", true) +
                               Processing("a.sfv") + Checked("check.txt", true) + kAllGood);
}

TEST_F(SfvVerifyTest, SfvThatIsAFolder) {
  ASSERT_EQ(::mkdir((dir_ / "d.sfv").c_str(), 0755), 0);
  const RunResult result = Verify({"d.sfv"});
  EXPECT_EQ(result.status, 1);
  // A folder, unlike a FIFO, counts as a match: its Processing line is printed, then the error
  // ends the output with no closing line.
  EXPECT_EQ(result.output, kTitle + Processing("d.sfv") + "I/O error 21: Is a directory: d.sfv\n");
}

TEST_F(SfvVerifyTest, BinaryGarbage) {
  std::string garbage;
  std::uint32_t state = 12345;
  for (int i = 0; i < 65536 * 3; ++i) {
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes in every run. The top byte
    // is taken because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>(state >> 24);
  }
  MakeFile(dir_ / "x.sfv", garbage);
  const RunResult result = Verify({"x.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.starts_with(kTitle + Processing("x.sfv")));
  // Either ending will do, as it depends on whether the garbage holds a line that counts as an
  // entry. What may not happen is a GOOD!.
  EXPECT_TRUE(result.output.ends_with(kBadFiles) || result.output.ends_with(kNothingToDo));
  EXPECT_EQ(result.output.find("GOOD!"), std::string::npos);
}

TEST_F(SfvVerifyTest, LinesOfAMegabyte) {
  const std::string long_text(1 << 20, 'z');
  // The first line has its name and CRC within the part that is kept, so it is good despite the
  // long tail. In the second the CRC comes after 1,048,576 bytes and is cut off, so it reads like
  // the third, which has none: both give a name of 65,536 z's.
  MakeFile(dir_ / "x.sfv", "check.txt CBF43926 " + long_text + "\r\n" + long_text +
                               " 00000000\r\n" + long_text + "\r\n");
  const RunResult result = Verify({"x.sfv"});
  EXPECT_EQ(result.status, 1);
  // Each line is kept up to its first 64 KiB: the rest is skipped, not held.
  const std::string kept(65536, 'z');
  EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) +
                               Checked(kept, false) + Checked(kept, false) + kBadFiles);
}

TEST_F(SfvVerifyTest, UnreadableFiles) {
  const auto nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run the tool as the user nobody";
  if (!OpenToUser(*nobody)) GTEST_SKIP() << "nobody cannot reach " << dir_.path();
  MakeFile(dir_ / "secret.dat", "hidden");
  ASSERT_EQ(::chmod((dir_ / "secret.dat").c_str(), 0), 0);
  // The unreadable file stands in the middle on purpose: empty.dat after it does not appear in the
  // expected output, since the error ends this run, without a closing line.
  MakeFile(dir_ / "x.sfv", "check.txt CBF43926\r\nsecret.dat 00000000\r\nempty.dat 00000000\r\n");
  MakeFile(dir_ / "locked.sfv", "check.txt CBF43926\r\n");
  ASSERT_EQ(::chmod((dir_ / "locked.sfv").c_str(), 0), 0);
  RunOptions options;
  options.user = nobody;

  RunResult result = Verify({"x.sfv"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) +
                               "Checking file secret.dat ... \n"
                               "I/O error 13: Permission denied: secret.dat\n");

  result = Verify({"locked.sfv"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            kTitle + Processing("locked.sfv") + "I/O error 13: Permission denied: locked.sfv\n");

  // A folder that cannot be listed is an error, not an empty folder, for a
  // mask. Names given exactly are opened without listing the folder (mode
  // 0711).
  ASSERT_EQ(::mkdir((dir_ / "closed").c_str(), 0700), 0);
  // Others may enter this folder and open names they know, but not list it.
  ASSERT_EQ(::mkdir((dir_ / "unlisted").c_str(), 0711), 0);
  MakeFile(dir_ / "unlisted/check.txt", "123456789");
  MakeFile(dir_ / "unlisted/x.sfv", "check.txt CBF43926\r\n");
  for (const char* name : {"unlisted/x.sfv", "unlisted/check.txt"}) {
    // Sets the mode outright, so that the umask cannot keep the other user from reading these two
    // files.
    ASSERT_EQ(::chmod((dir_ / name).c_str(), 0644), 0);
  }
  // The error names the folder part of the mask with its slash, and there is no Processing line
  // because no SFV was found yet.
  result = Verify({"closed/*.sfv"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + "I/O error 13: Permission denied: closed/\n");
  result = Verify({"unlisted/*.sfv"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + "I/O error 13: Permission denied: unlisted/\n");
  result = Verify({"unlisted/x.sfv"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) + kAllGood);
  // Both lines mean the same file. In a folder that can be listed the second would be good too, as
  // in JudgesEachLine.
  MakeFile(dir_ / "unlisted/x.sfv", "check.txt CBF43926\r\nCHECK.TXT CBF43926\r\n");
  result = Verify({"unlisted/x.sfv"}, options);
  EXPECT_EQ(result.status, 1);
  // A name not there as it stands cannot be found in another case there: it
  // is missing, and the run goes on.
  EXPECT_EQ(result.output, kTitle + Processing("x.sfv") + Checked("check.txt", true) +
                               "Checking file CHECK.TXT ... BAD!\n"
                               "There were bad files!\n");
}

}  // namespace
}  // namespace zelvo::testing
