// Console output that cannot be written is an error for both tools: one line
// on standard error, exit status 1, and sfvmake puts no SFV in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

TEST(OutputErrorTest, LostOutputEndsTheRunWithStatusOne) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    OutputSink sink;
    std::string error;
  };
  const std::vector<Case> cases = {
      {kSfvVerify, {"good.sfv"}, OutputSink::kFull, "No space left on device"},
      {kSfvVerify, {"good.sfv"}, OutputSink::kClosedPipe, "Broken pipe"},
      {kSfvVerify, {"-q", "good.sfv"}, OutputSink::kFull, "No space left on device"},
      {kSfvVerify, {"-r", "."}, OutputSink::kClosedPipe, "Broken pipe"},
      {kSfvMake, {"new.sfv", "*.dat"}, OutputSink::kFull, "No space left on device"},
      {kSfvMake, {"new.sfv", "*.dat"}, OutputSink::kClosedPipe, "Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args.front() + " " + c.error);
    TempDir dir;
    MakeFile(dir / "a.dat", "123456789");
    MakeFile(dir / "good.sfv", "a.dat CBF43926\r\n");
    RunOptions options;
    options.folder = dir.path();
    options.output = c.sink;
    const RunResult result = RunProgram(c.program, c.args, options);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.status, 1);
    const std::string program = c.program.substr(c.program.rfind('/') + 1);
    EXPECT_EQ(result.errors, program + ": I/O error " +
                                 (c.sink == OutputSink::kFull ? "28" : "32") + ": " + c.error +
                                 ": standard output\n");
    // No SFV was put in place, and no temporary file was left.
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"a.dat", "good.sfv"}));
  }
}

}  // namespace
}  // namespace zelvo::testing
