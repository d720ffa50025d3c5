// The tools with every CPU reading print and write byte for byte what one
// reader does. The files lie in memory (/dev/shm): no rotational disk, so the
// default is one reader per CPU; taskset to one CPU gives the one reader.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tool_test_support.h"
#include "zelvo/work_pool.h"

namespace zelvo::testing {
namespace {

TEST(ManyReadersTest, SameOutputAsOneReader) {
  const auto taskset = FindProgram("taskset");
  struct stat st {};
  if (!taskset || ::stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || UsableCpuCount() < 2) {
    GTEST_SKIP() << "needs taskset, /dev/shm and two CPUs";
  }
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", "/dev/shm", 1);
  TempDir dir;
  if (tmpdir) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }

  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".dat";
    MakeFile(dir / name, std::string(static_cast<std::size_t>(rng() % 5000), char('a' + i % 26)));
  }
  std::string big(40 << 20, '\0');
  for (char& c : big) c = static_cast<char>(rng());
  MakeFile(dir / "big.bin", big);

  RunOptions options;
  options.folder = dir.path();
  const auto one_cpu = [&](const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", "0", program});
    return RunProgram(*taskset, args, options);
  };
  const RunResult made = RunProgram(kSfvMake, {"x.sfv", "*"}, options);
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string sfv = MaskHeaderTime(ReadFile(dir / "x.sfv"));
  const RunResult made_alone = one_cpu(kSfvMake, {"x.sfv", "*"});
  EXPECT_EQ(made_alone.status, 0);
  EXPECT_EQ(made_alone.output, made.output);
  EXPECT_EQ(MaskHeaderTime(ReadFile(dir / "x.sfv")), sfv);
  EXPECT_EQ(EntryLines(sfv).size(), 201u);

  // A damaged copy of a small and of the big file makes the check's output richer.
  MakeFile(dir / "f1003.dat", "changed");
  big[30 << 20] ^= 1;
  MakeFile(dir / "big.bin", big);
  const RunResult checked = RunProgram(kSfvVerify, {"x.sfv"}, options);
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.output.find("big.bin ... BAD!"), std::string::npos) << checked.output;
  const RunResult checked_alone = one_cpu(kSfvVerify, {"x.sfv"});
  EXPECT_EQ(checked_alone.status, checked.status);
  EXPECT_EQ(checked_alone.output, checked.output);
}

}  // namespace
}  // namespace zelvo::testing
