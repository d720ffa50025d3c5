// What the tool tests share: the built programs, file times, and a folder
// that the user "nobody" can reach.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "tool_runner.h"

namespace zelvo::testing {

inline const std::string kSfvMake = SFVMAKE_PATH;
inline const std::string kSfvVerify = SFVVERIFY_PATH;

// 2001-07-10 21:05:03 UTC: listed as "21:05.02 2001-07-10".
inline constexpr long kFileTime = 994799103;
inline const std::string kFileTimeText = "21:05.02 2001-07-10";

// Writes `bytes` to `path` and gives it the fixed file time.
void MakeFile(const std::string& path, const std::string& bytes);

// `output` with the summary's time and rate, which vary from run to run, as
// "in S seconds (R MB/s)".
std::string MaskTimes(const std::string& output);

// Runs sfvverify with `args` in `folder`, once as asked and once more on four
// threads, which must print the same (times masked) and end alike; the
// first run's result, its times masked. Neither run may hang or write to
// standard error.
RunResult VerifyAlsoOnFourThreads(const std::string& folder, const std::vector<std::string>& args);

// The lines of an SFV file that are not comments (CR LF ends).
std::vector<std::string> EntryLines(const std::string& sfv);

// The system calls `calls` (strace's list) of sfvverify `args` run in
// `folder`, as strace logs them; none where strace cannot trace.
std::optional<std::string> TracedCalls(const std::string& folder, const std::string& calls,
                                       const std::vector<std::string>& args);

// The openat calls of `args` that open `name` ("name" or ".../name"), counted
// by strace; none where strace cannot trace.
std::optional<int> OpensOf(const std::string& folder, const std::string& name,
                           const std::vector<std::string>& args);

// The same for the calls `calls` (strace's list).
std::optional<int> CallsNaming(const std::string& folder, const std::string& calls,
                               const std::string& name, const std::vector<std::string>& args);

// The calls that look a file up or open it.
inline const std::string kLookUpCalls = "openat,newfstatat,statx,stat,lstat";

// A copy of `program` in `folder` that any user may run (the build tree may
// be out of other users' reach).
std::string CopyProgram(const std::string& program, const std::string& folder);

// Opens `folder` and `bin` to everyone (mode 0755) and copies `program` into
// `bin`: the copy's path, or empty when either folder lies out of `user`'s
// reach (a temporary folder below one only root may enter).
std::string ProgramForUser(const std::string& program, const std::string& folder,
                           const std::string& bin, const UserIds& user);

// How to run `program` in `folder` so that file permissions apply: as this
// user when it is not root, else as "nobody" with a copy of the program in
// `bin` (the folder then belongs to nobody, so a tool may write there). None
// when neither is possible; `why` then says why, for the skip message.
struct PlainUserRun {
  std::string program;
  RunOptions options;
};
std::optional<PlainUserRun> RunAsPlainUser(const std::string& program, const std::string& folder,
                                           const std::string& bin, std::string& why);

// A fixture for running one program in a temporary folder, as this user or,
// once OpenToUser has made it possible, as another one.
class ToolTest : public ::testing::Test {
 protected:
  explicit ToolTest(std::string program) : program_(std::move(program)) {}

  // Runs the program in `options.folder` (the temporary folder when none is
  // given), as `options.user` when one is set; the run must not hang.
  RunResult Run(const std::vector<std::string>& args, RunOptions options) {
    if (options.folder.empty()) options.folder = dir_.path();
    RunResult result = RunProgram(options.user ? program_for_user_ : program_, args, options);
    EXPECT_FALSE(result.hung);
    return result;
  }
  // Lets the user reach the folder and run the program; false when the
  // temporary folders lie out of the user's reach.
  bool OpenToUser(const UserIds& user) {
    program_for_user_ = ProgramForUser(program_, dir_.path(), bin_.path(), user);
    return !program_for_user_.empty();
  }

  TempDir dir_;
  TempDir bin_;

 private:
  std::string program_;
  std::string program_for_user_;
};

}  // namespace zelvo::testing
