// The ordered checks: results come back in the order the lines were added,
// whatever the number of threads, and a run that ends early stops at once.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/file_error.h"
#include "zelvo/ordered_checker.h"
#include "zelvo/reader_count.h"

namespace zelvo {
namespace {

using testing::DropFromPageCache;
using testing::TempDir;
using testing::WriteFile;

// The threads this process runs now.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return 0;
}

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
    return Run(lines_, jobs, 0, stop_at);
  }
  // `threads_started` (may be null) gets how many threads the run started.
  std::string Run(const std::vector<std::string>& lines, int jobs, int range_readers,
                  const std::string& stop_at, int* threads_started = nullptr) {
    RecordingReporter reporter(stop_at);
    const int threads_before = ThreadCount();
    try {
      OrderedChecker checker(jobs, reporter, nullptr, range_readers);
      for (const std::string& line : lines) checker.Add(Task(dir_.path(), line));
      checker.Drain();
      if (threads_started != nullptr) *threads_started = ThreadCount() - threads_before;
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

TEST_F(OrderedCheckerTest, OnASpinningDiskCachedBatchesGoToTheThreadsTheOthersAreReadHere) {
  // One file at a time with range readers: a batch whose first file the
  // page cache holds goes to the threads; the rest are read on this thread.
  // Either way the reports are those of one reader, also when the run ends.
  constexpr int kFiles = 300;
  std::vector<std::string> names, lines;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("s" + std::to_string(1000 + i) + ".dat");
    WriteFile(dir_ / names.back(), "123456789");
    lines.push_back(names.back() + (i % 7 == 3 ? " 00000000" : " CBF43926"));
    if (i % 50 == 20) lines.push_back("missing.txt 00000000");
  }
  // Files from..to-1 from the disk, the others read into the page cache.
  const auto cache_all_but = [&](int from, int to) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = dir_ / names[i];
      if (i < from || i >= to) {
        testing::ReadFile(path);
      } else if (!DropFromPageCache(path) || IsFileCached(path, 9)) {
        return false;
      }
    }
    return true;
  };
  if (!IsFileCached(dir_ / names[0], 9)) GTEST_SKIP() << "the kernel does not tell (cachestat)";
  const std::string stop_at = names[180];
  const struct {
    const char* what;
    int drop_from, drop_to;  // the files that must come from the disk
    bool threads;            // whether the run reads on other threads
  } cases[] = {
      {"all in the page cache", 0, 0, true},
      {"none in the page cache", 0, kFiles, false},
      {"the first half from the disk", 0, kFiles / 2, true},
  };
  const std::string one = Run(lines, 1, 0, "");
  const std::string one_stopped = Run(lines, 1, 0, stop_at);
  for (const auto& c : cases) {
    for (const std::string& stop : {std::string(), stop_at}) {
      if (!cache_all_but(c.drop_from, c.drop_to))
        GTEST_SKIP() << "the page cache keeps these files";
      int threads = 0;
      EXPECT_EQ(Run(lines, 1, 4, stop, &threads), stop.empty() ? one : one_stopped)
          << c.what << (stop.empty() ? "" : ", stopped");
      if (stop.empty()) {
        EXPECT_EQ(threads > 0, c.threads) << c.what << ": " << threads;
      }
    }
  }
}

TEST_F(OrderedCheckerTest, ALargeFileAmongAFewIsReadOnSeveralThreads) {
  // Too few files for a batch: they are checked on this thread, but the
  // large one's ranges are read on the others too.
  const std::vector<std::string> lines = {"check.txt CBF43926", "big.bin 00000000"};
  const std::string one = Run(lines, 1, 0, "");
  for (const auto& [jobs, range_readers] : {std::pair{4, 0}, std::pair{1, 4}}) {
    int threads = 0;
    EXPECT_EQ(Run(lines, jobs, range_readers, "", &threads), one) << jobs << " jobs";
    EXPECT_GT(threads, 0) << jobs << " jobs, " << range_readers << " range readers";
  }
}

TEST_F(OrderedCheckerTest, AFewFilesOfAMegabyteOrMoreGoToTheThreads) {
  // Too few files for a batch, and too small to be read in ranges, but large
  // enough to be worth a thread each (a release of a few volumes).
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "vol" + std::to_string(i) + ".r00";
    WriteFile(dir_ / name, std::string(2 << 20, static_cast<char>('a' + i)));
    lines.push_back(name + " 00000000");
  }
  lines.push_back("check.txt CBF43926");
  const std::string one = Run(lines, 1, 0, "");
  for (const auto& [jobs, range_readers] : {std::pair{4, 0}, std::pair{4, 4}, std::pair{1, 4}}) {
    int threads = 0;
    EXPECT_EQ(Run(lines, jobs, range_readers, "", &threads), one) << jobs << " jobs";
    if (range_readers == 0 || jobs > 1) {  // a spinning disk's sample may find them cold
      EXPECT_GT(threads, 0) << jobs << " jobs, " << range_readers << " range readers";
    }
  }
}

TEST_F(OrderedCheckerTest, ResultsBeforeALargeFileAreReportedWhileItIsRead) {
  // The batch's last file takes far too long to read: the results before it
  // in the same batch are reported meanwhile, and the run ends at them.
  WriteFile(dir_ / "huge.bin", "");
  if (::truncate((dir_ / "huge.bin").c_str(), std::int64_t{1} << 40) != 0) {
    GTEST_SKIP() << "no sparse files here";
  }
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 63; ++i) {
    const std::string name = "c" + std::to_string(10 + i) + ".txt";
    WriteFile(dir_ / name, "123456789");
    lines.push_back(name + " CBF43926");
    expected += "[" + name + " good 9]";
  }
  lines.push_back("huge.bin 00000000");
  for (const auto& [jobs, range_readers] : {std::pair{2, 0}, std::pair{1, 4}}) {
    EXPECT_EQ(Run(lines, jobs, range_readers, "c72.txt"), expected)
        << jobs << " jobs, " << range_readers << " range readers";
  }
}

}  // namespace
}  // namespace zelvo
