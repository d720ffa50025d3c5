// Names reach the terminal with every control character shown as '?': C0,
// DEL, C1 and bytes that are not part of valid UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

// For a terminal broken UTF-8 is '?' too; for a decoder that shows it safely
// (the desktop's) those bytes stay.
TEST(PrintableTest, ControlsAndBrokenUtf8AreQuestionMarks) {
  struct Case {
    std::string name;
    std::string shown;
    std::string kept;  // BrokenUtf8::kKept
  };
  const std::vector<Case> cases = {
      {"plain.r00", "plain.r00", "plain.r00"},
      {"esc\x1b[2J\x7f", "esc?[2J?", "esc?[2J?"},
      {"c1 \xc2\x80 \xc2\x9b \xc2\x9f", "c1 ? ? ?", "c1 ? ? ?"},        // U+0080, CSI, U+009F
      {"lone \x9b[2J", "lone ?[2J", "lone \x9b[2J"},                    // CSI as one byte
      {"\xc2\xa0 \xc5\x99 \xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x8e\xb5",  // NBSP, ř, €, 中, a note
       "\xc2\xa0 \xc5\x99 \xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x8e\xb5",
       "\xc2\xa0 \xc5\x99 \xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x8e\xb5"},
      {"caf\xe9.r00", "caf?.r00", "caf\xe9.r00"},  // Latin-1
      {"\xc0\xaf \xe0\x80\xaf \xed\xa0\x80", "?? ??? ???",
       "\xc0\xaf \xe0\x80\xaf \xed\xa0\x80"},  // overlong, surrogate
      {"\xf4\x90\x80\x80 \xe2\x82", "???? ??",
       "\xf4\x90\x80\x80 \xe2\x82"},  // past U+10FFFF, cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::Printable(c.name), c.shown) << c.shown;
    EXPECT_EQ(PrintableName(c.name, BrokenUtf8::kKept), c.kept) << c.shown;
  }
}

TEST(PrintableTest, VerdictLinesShowNoControls) {
  TempDir dir;
  MakeFile(dir /
               "a\xc2\x9b"
               "2J\x9b.r00",
           "x");
  MakeFile(dir / "x.sfv",
           "a\xc2\x9b"
           "2J\x9b.r00 8CDC1683\r\n\xc5\x99.r00 00000000\r\n");
  const RunResult result = RunProgram(kSfvVerify, {"x.sfv"}, {dir.path()});
  EXPECT_EQ(result.output,
            "Zelvo 1.2 command line utilities - Complete SFV Check\n\n"
            "Processing SFV: x.sfv...\n"
            "Checking file a?2J?.r00 ... GOOD!\n"
            "Checking file \xc5\x99.r00 ... BAD!\n"
            "There were bad files!\n");
}

}  // namespace
}  // namespace zelvo::testing
