// SFV files travel both ways between our tools and the Debian peers cksfv and
// RHash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFile(dir_ / "check.txt", "123456789");
    MakeFile(dir_ / "my song.mp3", "x");
    MakeFile(dir_ / "empty.dat", "");
    MakeFile(dir_ / "cd1.r00", std::string(200000, 'r'));
  }
  // The path of a peer program, or none (the test then skips).
  static std::optional<std::string> Peer(const std::string& name) { return FindProgram(name); }
  RunResult InDir(const std::string& program, const std::vector<std::string>& args) {
    RunResult result = RunProgram(program, args, {dir_.path()});
    EXPECT_FALSE(result.hung);
    return result;
  }
  void Corrupt() { MakeFile(dir_ / "cd1.r00", std::string(200000, 'R')); }
  // sfvverify on the peer's peer.sfv: all good, then cd1.r00 bad once corrupted.
  void ExpectVerifyJudgesPeerSfv();

  const std::vector<std::string> files_ = {"cd1.r00", "check.txt", "empty.dat", "my song.mp3"};
  TempDir dir_;
};

// A peer's check command: it must accept what sfvmake writes and reject a corrupted file.
struct PeerCheck {
  const char* peer;
  const char* check_flag;
};
void PrintTo(const PeerCheck& check, std::ostream* out) {
  *out << check.peer << " " << check.check_flag;
}

class PeerChecksOurFiles : public InteropTest, public ::testing::WithParamInterface<PeerCheck> {};

TEST_P(PeerChecksOurFiles, AcceptsGoodAndRejectsCorrupted) {
  const auto peer = Peer(GetParam().peer);
  if (!peer) GTEST_SKIP() << GetParam().peer << " is not installed";
  ASSERT_EQ(InDir(kSfvMake, {"x.sfv", "*"}).status, 0);
  RunResult result = InDir(*peer, {GetParam().check_flag, "x.sfv"});
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_NE((result.output + result.errors).find("Everything OK"), std::string::npos);
  Corrupt();
  EXPECT_NE(InDir(*peer, {GetParam().check_flag, "x.sfv"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerChecksOurFiles,
                         ::testing::Values(PeerCheck{"cksfv", "-f"}, PeerCheck{"rhash", "-c"}),
                         [](const auto& info) { return std::string(info.param.peer); });

std::string ExpectedVerify(const std::vector<std::string>& files, bool corrupted) {
  std::string expected =
      "Zelvo 1.2 command line utilities - Complete SFV Check\n\nProcessing SFV: peer.sfv...\n";
  for (const std::string& name : files) {
    const bool good = !(corrupted && name == "cd1.r00");
    expected += "Checking file " + name + " ... " + (good ? "GOOD!\n" : "BAD!\n");
  }
  return expected + (corrupted ? "There were bad files!\n" : "All tested files were good!\n");
}

void InteropTest::ExpectVerifyJudgesPeerSfv() {
  RunResult result = InDir(kSfvVerify, {"peer.sfv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ExpectedVerify(files_, false));
  Corrupt();
  result = InDir(kSfvVerify, {"peer.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, ExpectedVerify(files_, true));
}

TEST_F(InteropTest, WeCheckCksfvFiles) {
  const auto cksfv = Peer("cksfv");
  if (!cksfv) GTEST_SKIP() << "cksfv is not installed";
  std::vector<std::string> args = files_;
  const RunResult made = InDir(*cksfv, args);
  ASSERT_EQ(made.status, 0) << made.errors;
  WriteFile(dir_ / "peer.sfv", made.output);
  ASSERT_NE(made.output.find("my song.mp3 8CDC1683\n"), std::string::npos) << made.output;

  ExpectVerifyJudgesPeerSfv();
}

TEST_F(InteropTest, WeCheckRhashFiles) {
  const auto rhash = Peer("rhash");
  if (!rhash) GTEST_SKIP() << "rhash is not installed";
  std::vector<std::string> args = {"--sfv"};
  args.insert(args.end(), files_.begin(), files_.end());
  const RunResult made = InDir(*rhash, args);
  ASSERT_EQ(made.status, 0) << made.errors;
  WriteFile(dir_ / "peer.sfv", made.output);
  ASSERT_EQ(made.output.find('\r'), std::string::npos) << "expected LF line ends";

  ExpectVerifyJudgesPeerSfv();
}

}  // namespace
}  // namespace zelvo::testing
