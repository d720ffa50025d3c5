// The tools under limits that refuse threads: they check with the threads
// that could be started (at least the calling one), print what they print
// without a limit, and never abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

class ThreadLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prlimit_ = FindProgram("prlimit");
    if (!prlimit_) GTEST_SKIP() << "prlimit is missing (apt-get install util-linux)";
    MakeFile(dir_ / "check.txt", "123456789");               // CBF43926
    MakeFile(dir_ / "big.bin", std::string(20 << 20, 'z'));  // read in ranges
    MakeFile(dir_ / "x.sfv", "check.txt CBF43926\r\nbig.bin 00000000\r\ncheck.txt 1\r\n");
  }

  // `program` run through prlimit with `limit`, as `user` when given.
  RunResult Limited(const std::string& program, const std::string& limit,
                    std::vector<std::string> args, std::optional<UserIds> user = {}) {
    args.insert(args.begin(), {limit, program});
    RunOptions options;
    options.folder = dir_.path();
    options.user = user;
    RunResult result = RunProgram(*prlimit_, args, options);
    EXPECT_FALSE(result.hung);
    return result;
  }

  std::optional<std::string> prlimit_;
  TempDir dir_;
  TempDir bin_;
};

// 64 MiB of address space leaves room for a few 8 MiB thread stacks at most.
TEST_F(ThreadLimitTest, MemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory alone is larger than the limit";
#endif
  for (const std::string jobs : {"1", "32"}) {
    const RunResult free_run = RunProgram(kSfvVerify, {"-j", jobs, "x.sfv"}, {dir_.path()});
    ASSERT_EQ(free_run.status, 1) << free_run.output;
    for (const std::string limit : {"--as=67108864", "--as=33554432"}) {
      const RunResult limited = Limited(kSfvVerify, limit, {"-j", jobs, "x.sfv"});
      EXPECT_EQ(limited.status, free_run.status) << limit << " -j " << jobs << limited.errors;
      EXPECT_EQ(limited.output, free_run.output) << limit << " -j " << jobs;
    }
  }
  const RunResult made = Limited(kSfvMake, "--as=67108864", {"new.sfv", "*.bin", "*.txt"});
  EXPECT_EQ(made.status, 0) << made.output << made.errors;
  EXPECT_EQ(EntryLines(ReadFile(dir_ / "new.sfv")),
            (std::vector<std::string>{"big.bin E3D9841E", "check.txt CBF43926"}));
}

// A process limit holds for users other than root: "nobody" may run one
// process, itself, and so start no thread at all.
TEST_F(ThreadLimitTest, ProcessLimit) {
  const auto nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "not root: cannot run as nobody";
  const std::string verify = ProgramForUser(kSfvVerify, dir_.path(), bin_.path(), *nobody);
  if (verify.empty()) GTEST_SKIP() << "nobody cannot reach " << dir_.path();
  const RunResult free_run = RunProgram(kSfvVerify, {"-j", "1", "x.sfv"}, {dir_.path()});
  const RunResult limited = Limited(verify, "--nproc=1", {"-j", "32", "x.sfv"}, nobody);
  EXPECT_EQ(limited.status, free_run.status) << limited.errors;
  EXPECT_EQ(limited.output, free_run.output);
}

}  // namespace
}  // namespace zelvo::testing
