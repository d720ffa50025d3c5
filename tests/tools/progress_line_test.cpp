// The terminal progress line: only big files, at most ten drawings a second,
// and nothing left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A terminal as xterm keeps it: a character in the last column leaves the
// cursor waiting to wrap, a backspace never goes back over a wrap, a carriage
// return goes to the start of the row. Each character takes one column.
class Terminal {
 public:
  explicit Terminal(std::size_t columns) : columns_(columns) {}
  void Write(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\b') {
        if (col_ > 0 && !waiting_) --col_;
        waiting_ = false;
      } else if (c == '\r') {
        col_ = 0;
        waiting_ = false;
      } else if (c == '\n') {
        ++row_;
        col_ = 0;
        waiting_ = false;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        if (waiting_) {
          ++row_;
          col_ = 0;
          waiting_ = false;
        }
        std::size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        Cell(row_, col_) = std::string(text.substr(i, end - i));
        if (col_ + 1 == columns_) {
          waiting_ = true;
        } else {
          ++col_;
        }
      }
    }
  }
  std::string Screen() const {
    std::string screen;
    for (const auto& row : rows_) {
      std::string line;
      for (const auto& cell : row) line += cell.empty() ? " " : cell;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      screen += line + "\n";
    }
    return screen;
  }

 private:
  std::string& Cell(std::size_t row, std::size_t col) {
    if (rows_.size() <= row) rows_.resize(row + 1, std::vector<std::string>(columns_));
    return rows_[row][col];
  }
  std::size_t columns_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  bool waiting_ = false;
  std::vector<std::vector<std::string>> rows_;
};

// Wherever output's text leaves the cursor, at any width, the progress never
// wraps and leaves no trace once the verdict is written.
TEST(ProgressLineWidthTest, StaysWithinTheTerminalAndLeavesNoTrace) {
  const std::string long_name(150, 'n');
  const std::vector<std::string> leads = {
      "Checking file a.bin ... ",
      "Checking file " + std::string(50, 'm') + ".bin ... ",
      "Checking file " + long_name + ".bin ... ",
      "Checking file \u0159\u20ac\u4e2d-" + std::string(40, 'u') + ".bin ... ",
  };
  for (const int columns : {40, 80, 200}) {
    for (const auto& lead : leads) {
      Terminal terminal(static_cast<std::size_t>(columns));
      Terminal expected(static_cast<std::size_t>(columns));
      terminal.Write(lead);
      expected.Write(lead + "GOOD!\n");
      bool drew = false;
      ProgressLine progress([&](std::string_view text) { terminal.Write(text), drew = true; }, {},
                            [columns] { return columns; });
      progress.SetLead(lead);
      const Clock::time_point start = Clock::now();
      for (int ms = 100; ms <= 1000; ms += 100) {
        // A fast start, then slower: the texts grow and shrink.
        progress.Show(kBig * 100, ms / 10, milliseconds(ms < 300 ? 1 : ms),
                      start + milliseconds(ms));
      }
      progress.Erase();
      terminal.Write("GOOD!\n");
      const std::string where =
          std::to_string(columns) + " columns, lead of " + std::to_string(lead.size()) + " bytes";
      EXPECT_EQ(terminal.Screen(), expected.Screen()) << where;
      // Drawn where the lead leaves room for the figures, left out elsewhere.
      EXPECT_EQ(drew, lead.size() + 20 < static_cast<std::size_t>(columns)) << where;
    }
  }
}

// When output goes elsewhere, the line on the terminal names its file, cut to
// the width, and goes again without a trace.
TEST(ProgressLineWidthTest, OnALineOfItsOwnItNamesTheFile) {
  for (const int columns : {40, 80, 200}) {
    Terminal terminal(static_cast<std::size_t>(columns));
    std::string written;
    ProgressLine progress(
        [&](std::string_view text) {
          terminal.Write(text);
          written += text;
        },
        {}, [columns] { return columns; }, false);
    progress.SetLead("disc/\u0159" + std::string(60, 'x') + ".iso");
    const Clock::time_point start = Clock::now();
    progress.Show(kBig, 50, milliseconds(200), start + milliseconds(200));
    const std::string screen = terminal.Screen();
    EXPECT_EQ(screen.rfind("disc/\u0159", 0), 0u) << columns << ":" << screen;
    EXPECT_NE(screen.find("50%"), std::string::npos) << columns << ":" << screen;
    EXPECT_LT(screen.size(), static_cast<std::size_t>(columns) + 2) << screen;  // one row
    progress.Erase();
    EXPECT_EQ(terminal.Screen(), "\n") << columns;
    EXPECT_EQ(written.find('\b'), std::string::npos);
  }
}

}  // namespace
}  // namespace zelvo
