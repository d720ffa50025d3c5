// The terminal progress line: only big files, at most ten drawings a second,
// and nothing left behind.
#include <gtest/gtest.h>

#include <string>

#include "progress_line.h"

namespace zelvo {
namespace {

using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;

constexpr std::uint64_t kBig = ProgressLine::kMinSize + 1;

class ProgressLineTest : public ::testing::Test {
 protected:
  // Shows `percent` of a 1e9-byte file `ms` milliseconds after it began.
  void ShowAt(int ms, int percent, std::uint64_t size = 1000000000) {
    progress_.Show(size, percent, milliseconds(ms), start_ + milliseconds(ms));
  }

  std::string written_;
  ProgressLine progress_{[this](std::string_view text) { written_ += text; }};
  const Clock::time_point start_ = Clock::now();
};

TEST_F(ProgressLineTest, DrawsPercentAndRateThenStepsBack) {
  ShowAt(200, 25);  // 250 MB in 0.2 s
  const std::string text = " 25%   1250.0 MB/s";
  EXPECT_EQ(written_, text + std::string(text.size(), '\b'));
  written_.clear();
  progress_.Erase();
  EXPECT_EQ(written_, std::string(text.size(), ' ') + std::string(text.size(), '\b'));
  written_.clear();
  progress_.Erase();  // nothing left to erase
  EXPECT_EQ(written_, "");
}

TEST_F(ProgressLineTest, AtMostTenDrawingsASecond) {
  int drawings = 0;
  for (int ms = 0; ms <= 1000; ms += 7) {
    const std::size_t before = written_.size();
    ShowAt(ms, ms / 10);
    if (written_.size() != before) ++drawings;
  }
  // Nothing in the first 100 ms, then one drawing at most every 100 ms.
  EXPECT_GE(drawings, 8);
  EXPECT_LE(drawings, 9);
}

TEST_F(ProgressLineTest, SmallFilesAndEarlyCallsDrawNothing) {
  ShowAt(5000, 50, ProgressLine::kMinSize);  // 64 MiB exactly: too small
  ShowAt(99, 50, kBig);                      // big, but only just begun
  EXPECT_EQ(written_, "");
  ShowAt(100, 50, kBig);
  EXPECT_NE(written_, "");
}

TEST_F(ProgressLineTest, AShorterTextCoversTheLongerOne) {
  ShowAt(100, 100, 100000000000);  // 100 GB in 0.1 s: a long rate
  const std::size_t first = written_.size() / 2;
  written_.clear();
  ShowAt(10000, 1);  // much slower: a shorter text
  EXPECT_EQ(written_.size(), 2 * first);
  EXPECT_EQ(written_.substr(first), std::string(first, '\b'));
}

}  // namespace
}  // namespace zelvo
