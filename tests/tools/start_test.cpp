// How both tools start: title, usage, --help and --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "make_options.h"
#include "tool_test_support.h"
#include "verify_options.h"

namespace zelvo::testing {
namespace {

const std::string kMakeTitle = "Zelvo 1.2 command line utilities - SFV Maker\n";
const std::string kMakeUsage =
    "Usage: sfvmake filename.sfv filemask\n"
    "... will create filename.sfv with all files matching filemask listed there.\n";
const std::string kVerifyTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n";
const std::string kVerifyUsage =
    "Usage: sfvverify filename.sfv\n"
    "... will crc-check all files listed in the given SFV!\n";
// The usage lines of --help, then the options each tool describes (their
// words are checked against what the parser takes in verify_options_test).
const std::string kVerifyHelp =
    "Usage: sfvverify [-q | --json] [-u] [-j N] [--] filename.sfv...\n"
    "       sfvverify -r [-q] [-u] [-j N] [--] folder...\n"
    "       sfvverify -e [-r] [-q] [-j N] [--] file-or-folder...\n"
    "       sfvverify --help | --version\n"
    "... will crc-check all files listed in the given SFV!\n" +
    std::string(VerifyOptionsHelp()) + "\n";
const std::string kMakeHelp =
    "Usage: sfvmake [-r] [-a ALGO] [--] filename.sfv filemask...\n"
    "       sfvmake [-a ALGO] [-0] --files-from FILE [--] filename.sfv [filemask...]\n"
    "       sfvmake --update [-r] [--] LIST [filemask...]\n"
    "       sfvmake --help | --version\n"
    "... will create filename.sfv with all files matching filemask listed there.\n" +
    std::string(MakeOptionsHelp()) + "\n";

TEST(ToolStartTest, UsageHelpAndVersion) {
  struct Case {
    const std::string* program;
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {&kSfvMake, {}, 1, kMakeTitle + "\n" + kMakeUsage},
      {&kSfvMake, {"only.sfv"}, 1, kMakeTitle + "\n" + kMakeUsage},
      {&kSfvMake, {"--help"}, 0, kMakeTitle + "\n" + kMakeHelp},
      {&kSfvMake, {"--version"}, 0, kMakeTitle},
      {&kSfvMake, {"-r", "x.sfv"}, 1, kMakeTitle + "\n" + kMakeUsage},
      {&kSfvMake,
       {"-r", "x.sfv", "*.r00", "cd1/*.r00"},
       1,
       kMakeTitle + "\n" + "With -r a mask has no folder part: cd1/*.r00\n" + kMakeUsage},
      // An option sfvmake does not have is refused, never taken as the SFV's name.
      {&kSfvMake,
       {"-j", "2", "x.sfv", "*.bin"},
       1,
       kMakeTitle + "\n" + "Unknown option: -j\n" + kMakeUsage},
      {&kSfvMake,
       {"-rq", "x.sfv", "*"},
       1,
       kMakeTitle + "\n" + "Unknown option: -rq\n" + kMakeUsage},
      {&kSfvMake,
       {"-r", "--unknown", "x.sfv", "*"},
       1,
       kMakeTitle + "\n" + "Unknown option: --unknown\n" + kMakeUsage},
      {&kSfvMake, {"-r", "--help"}, 0, kMakeTitle + "\n" + kMakeHelp},
      {&kSfvVerify, {}, 1, kVerifyTitle + "\n" + kVerifyUsage},
      {&kSfvVerify, {"--help"}, 0, kVerifyTitle + "\n" + kVerifyHelp},
      {&kSfvVerify, {"--version"}, 0, kVerifyTitle},
      // Options without an SFV, or options that are wrong: the usage, status 1.
      {&kSfvVerify, {"-r"}, 1, kVerifyTitle + "\n" + kVerifyUsage},
      {&kSfvVerify, {"-q", "-j", "2"}, 1, kVerifyTitle + "\n" + kVerifyUsage},
      {&kSfvVerify, {"-q", "--help"}, 0, kVerifyTitle + "\n" + kVerifyHelp},
      {&kSfvVerify, {"-x.sfv"}, 1, kVerifyTitle + "\n" + "Unknown option: -x.sfv\n" + kVerifyUsage},
      // Options stand anywhere before "--"; --help anywhere asks for the help.
      {&kSfvVerify,
       {"x.sfv", "-z"},
       1,
       kVerifyTitle + "\n" + "Unknown option: -z\n" + kVerifyUsage},
      {&kSfvVerify, {"x.sfv", "--help"}, 0, kVerifyTitle + "\n" + kVerifyHelp},
      {&kSfvMake,
       {"x.sfv", "*.bin", "-j", "2"},
       1,
       kMakeTitle + "\n" + "Unknown option: -j\n" + kMakeUsage},
      {&kSfvMake, {"x.sfv", "--help"}, 0, kMakeTitle + "\n" + kMakeHelp},
      {&kSfvVerify,
       {"-j", "0", "x.sfv"},
       1,
       kVerifyTitle + "\n" + "Option -j needs a number from 1 to 256, not 0\n" + kVerifyUsage},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult result = RunProgram(*c.program, c.args, {dir.path()});
    const std::string what = *c.program + " with " + std::to_string(c.args.size()) + " argument(s)";
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.output, c.output) << what;
    EXPECT_EQ(result.errors, "") << what;
    EXPECT_TRUE(FolderNames(dir.path()).empty()) << what << ": made a file";
  }
}

}  // namespace
}  // namespace zelvo::testing
