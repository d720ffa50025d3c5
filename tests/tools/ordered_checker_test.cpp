// The ordered checks: results come back in the order the lines were added,
// whatever the number of threads, and a run that ends early stops at once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ordered_checker.h"
#include "test_support.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Records what it is told, as text; can end the run at a given name.
class RecordingReporter : public CheckReporter {
 public:
  explicit RecordingReporter(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  void Begin(const CheckTask& task) override { events += "[" + task.entry.name; }
  void End(const CheckTask& task, const CheckOutcome& outcome) override {
    if (outcome.error) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const FileError& error) {
        events += " error " + std::to_string(error.error_number()) + "]";
      }
    } else {
      static const char* const kNames[] = {"good", "bad", "missing"};
      events += " " + std::string(kNames[static_cast<int>(outcome.result.state)]) + " " +
                std::to_string(outcome.result.bytes) + "]";
    }
    if (task.entry.name == stop_at_) throw std::runtime_error("stop");
  }
  std::string events;

 private:
  std::string stop_at_;
};

class OrderedCheckerTest : public ::testing::Test {
 protected:
  CheckTask Task(const std::string& directory, const std::string& line) {
    return CheckTask{directory + "/", ClassifyLine(line, kVerifyRules), &names_};
  }

  SharedNameResolver names_;  // one lookup of listed names per test, as a run has one
  void SetUp() override {
    // Read last, reported first; large enough to be read in ranges by every thread.
    WriteFile(dir_ / "big.bin", std::string(24 << 20, 'b'));
    WriteFile(dir_ / "check.txt", "123456789");  // CBF43926
    lines_ = {"big.bin 00000000", "missing.txt 00000000", "empty.dat 00000000"};
    for (int i = 0; i < 40; ++i) lines_.push_back("check.txt CBF43926 " + std::to_string(i));
    lines_.push_back("check.txt 00000000");
    WriteFile(dir_ / "empty.dat", "");
  }
  std::string RunAll(int jobs, const std::string& stop_at = "") {
    RecordingReporter reporter(stop_at);
    try {
      OrderedChecker checker(jobs, reporter, nullptr);
      for (const std::string& line : lines_) checker.Add(Task(dir_.path(), line));
      checker.Drain();
    } catch (const std::runtime_error&) {
    }
    return reporter.events;
  }

  TempDir dir_;
  std::vector<std::string> lines_;
};

TEST_F(OrderedCheckerTest, SameReportsInTheSameOrderOnAnyNumberOfThreads) {
  const std::string one = RunAll(1);
  EXPECT_TRUE(one.starts_with("[big.bin bad 25165824][missing.txt missing 0][empty.dat good 0]"))
      << one;
  EXPECT_TRUE(one.ends_with("[check.txt good 9][check.txt bad 9]")) << one;
  for (int jobs : {2, 4, 16}) EXPECT_EQ(RunAll(jobs), one) << jobs << " threads";
}

TEST_F(OrderedCheckerTest, NothingIsReportedAfterTheRunEnds) {
  // The run ends at the third line; the threads stop and nothing later is told.
  const std::string expected = "[big.bin bad 25165824][missing.txt missing 0][empty.dat good 0]";
  for (int jobs : {1, 3}) EXPECT_EQ(RunAll(jobs, "empty.dat"), expected) << jobs << " threads";
}

TEST_F(OrderedCheckerTest, StoppingLeavesNoThreadBehind) {
  // Tasks still queued or being read when the checker goes are dropped unread.
  WriteFile(dir_ / "big.bin", std::string(64 << 20, 'b'));
  RecordingReporter reporter;
  {
    OrderedChecker checker(2, reporter, nullptr);
    for (int i = 0; i < 4; ++i) checker.Add(Task(dir_.path(), "big.bin 00000000"));
  }
  EXPECT_EQ(reporter.events, "");
}

}  // namespace
}  // namespace zelvo
