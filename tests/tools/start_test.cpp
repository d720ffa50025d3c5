// How both tools start: title, usage, --help and --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.h"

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
const std::string kVerifyHelp =
    "Usage: sfvverify [-q] [-u] [-j N] [--] filename.sfv...\n"
    "       sfvverify -r [-q] [-u] [-j N] [--] folder...\n"
    "       sfvverify -e [-r] [-q] [-j N] [--] file-or-folder...\n"
    "       sfvverify --help | --version\n"
    "... will crc-check all files listed in the given SFV!\n"
    "\n"
    "Options, in front of the SFV files or folders:\n"
    "  -r              check every *.sfv under the given folders, each against its own\n"
    "                  folder\n"
    "  -j N            read with N threads (default: one per CPU, one on a spinning disk);\n"
    "                  lines keep the order of the SFV\n"
    "  -q              print only bad and missing files and the closing line\n"
    "  -e, --embedded  check each file against the CRC in its name, as in\n"
    "                  \"Show - 01 [1A2B3C4D].mkv\"; with -r every such file below the folders\n"
    "  -u, --unlisted  after each SFV's lines, name the files of its folder that no SFV\n"
    "                  there lists\n"
    "  --              end of options (for an SFV whose name begins with '-')\n"
    "  --help          show this text\n"
    "  --version       show the title line\n";
const std::string kMakeHelp =
    "Usage: sfvmake [-r] filename.sfv filemask...\n"
    "       sfvmake --help | --version\n"
    "... will create filename.sfv with all files matching filemask listed there.\n"
    "\n"
    "Each further argument is one more mask. Options:\n"
    "  -r         in front: list the matching files of every folder below the SFV's\n"
    "             folder too, by their paths from there (masks without a folder part)\n"
    "  --help     show this text\n"
    "  --version  show the title line\n";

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
      {&kSfvVerify, {"-x.sfv"}, 1, kVerifyTitle + "\n" + "Unknown option: -x\n" + kVerifyUsage},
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
