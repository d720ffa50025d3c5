#include "zelvo/line_reader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "split_source.h"
#include "test_support.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

using Lines = std::vector<std::string>;
using testing::ChunkedSource;
using testing::ReadLines;

struct ReaderCase {
  const char* what;
  std::string input;
  LineReaderOptions options;
  Lines expected;
};

constexpr LineReaderOptions kCrOnly{kNoLineLimit, false};
constexpr LineReaderOptions kBareLf{kNoLineLimit, true};

const std::vector<ReaderCase>& ReaderCases() {
  static const std::vector<ReaderCase> cases = {
      {"empty file", "", kCrOnly, {}},
      {"CR LF ends lines", "a b\r\nc d\r\n", kCrOnly, {"a b", "c d"}},
      {"last line without end", "a\r\nb", kCrOnly, {"a", "b"}},
      {"lone CR ends a line", "a\rb\r", kCrOnly, {"a", "b"}},
      {"bare LF is a character", "a\nb\r\n", kCrOnly, {"a\nb"}},
      {"LF only after its CR", "a\r\n\nb", kCrOnly, {"a", "\nb"}},
      {"empty lines kept", "\r\n\r\nx\r\n", kCrOnly, {"", "", "x"}},
      {"CR CR gives an empty line", "a\r\rb", kCrOnly, {"a", "", "b"}},
      {"LF CR", "a\n\rb", kCrOnly, {"a\n", "b"}},
      {"0x1A ends the file",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       kCrOnly,
       {"a", "b"}},
      {"0x1A at a line start",
       "a\r\n\x1A"
       "b\r\n",
       kCrOnly,
       {"a"}},
      {"0x1A first",
       "\x1A"
       "abc",
       kCrOnly,
       {}},
      {"NUL bytes stay", std::string("a\0b\r\n", 5), kCrOnly, {std::string("a\0b", 3)}},
      {"limit keeps the first characters", "abcdef\r\nxy\r\n", {3, false}, {"abc", "xy"}},
      {"limit equal to the line", "abc\r\n", {3, false}, {"abc"}},
      {"limit over a split CR LF", "abcdef\r\nghijkl", {4, false}, {"abcd", "ghij"}},
      {"bare LF ends a line", "a\nb\nc", kBareLf, {"a", "b", "c"}},
      {"bare LF with CR LF", "a\r\nb\nc\r\n", kBareLf, {"a", "b", "c"}},
      {"bare LF: LF CR", "a\n\rb", kBareLf, {"a", "", "b"}},
      {"bare LF: leading LF", "\nx", kBareLf, {"", "x"}},
      {"bare LF with a limit", "abcdef\nxy\n", {2, true}, {"ab", "xy"}},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "a.r00 CBF43926\r\n",
       kCrOnly,
       {"a.r00 CBF43926"}},
      {"byte-order mark alone", "\xEF\xBB\xBF", kCrOnly, {}},
      {"byte-order mark, then a line end", "\xEF\xBB\xBF\r\nx", kCrOnly, {"", "x"}},
      {"byte-order mark only at the start",
       "a\r\n\xEF\xBB\xBF\r\n",
       kCrOnly,
       {"a", "\xEF\xBB\xBF"}},
      {"part of a mark is text",
       "\xEF\xBB"
       "a\r\n",
       kCrOnly,
       {"\xEF\xBB"
        "a"}},
      {"byte-order mark kept when asked",
       "\xEF\xBB\xBF"
       "a",
       {kNoLineLimit, false, false},
       {"\xEF\xBB\xBF"
        "a"}},
  };
  return cases;
}

TEST(LineReaderTest, ReadsLinesWhateverTheReadSizes) {
  for (const ReaderCase& c : ReaderCases()) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kNoLineLimit}) {
      ChunkedSource source(c.input, chunk);
      EXPECT_EQ(ReadLines(source, c.options), c.expected) << c.what << ", chunk " << chunk;
    }
  }
}

// Reads in pieces of at most `piece` bytes and joins the pieces of each line.
Lines ReadJoinedPieces(ByteSource& source, LineReaderOptions options, std::size_t piece) {
  options.max_piece = piece;
  LineReader reader(source, options);
  Lines lines;
  std::string part;
  bool continued = false;
  while (reader.Next(part)) {
    EXPECT_LE(part.size(), piece);
    if (continued) {
      lines.back() += part;
    } else {
      lines.push_back(part);
    }
    continued = reader.line_continues();
  }
  EXPECT_FALSE(continued);
  return lines;
}

TEST(LineReaderTest, PiecesJoinToTheSameLines) {
  for (const ReaderCase& c : ReaderCases()) {
    if (c.options.max_kept != kNoLineLimit) continue;
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
      for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, kNoLineLimit}) {
        ChunkedSource source(c.input, chunk);
        EXPECT_EQ(ReadJoinedPieces(source, c.options, piece), c.expected)
            << c.what << ", piece " << piece << ", chunk " << chunk;
      }
    }
  }
  // A line as long as the piece, or longer than the reader's buffer.
  const std::string long_line((1 << 17) + 5, 'x');
  for (const std::string& line : {std::string(65536, 'y'), long_line}) {
    const std::string input = line + "\r\nnext";
    MemoryByteSource source(input);
    EXPECT_EQ(ReadJoinedPieces(source, kBareLf, 65536), (Lines{line, "next"}));
  }
}

TEST(LineReaderTest, CrLfAcrossTheBufferBorder) {
  // A CR as the last byte of the reader's first buffer and its LF as the first
  // byte of the next buffer stay one line end.
  for (std::size_t first : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}}) {
    std::string input(first - 1, 'x');
    input += "\r\nnext\r\n";
    MemoryByteSource source(input);
    const Lines lines = ReadLines(source, kCrOnly);
    ASSERT_EQ(lines.size(), 2u) << first;
    EXPECT_EQ(lines[0].size(), first - 1);
    EXPECT_EQ(lines[1], "next");
  }
}

TEST(LineReaderTest, LongLinesWholeOrCut) {
  const std::string long_line(1 << 20, 'a');
  const std::string input = long_line + " CBF43926\r\nshort\r\n";
  MemoryByteSource whole(input);
  EXPECT_EQ(ReadLines(whole, kCrOnly), (Lines{long_line + " CBF43926", "short"}));
  MemoryByteSource cut(input);
  EXPECT_EQ(ReadLines(cut, {255, false}), (Lines{std::string(255, 'a'), "short"}));
}

TEST(LineReaderTest, BytesConsumedEndAfterEachLineEnd) {
  // After each line, the bytes used up reach just past its line end, however the
  // source hands them out; cut and skipped bytes count too.
  const struct {
    const char* what;
    std::string input;
    LineReaderOptions options;
    std::vector<std::uint64_t> after_each_line;
  } cases[] = {
      {"CR LF, CR and a last line without end", "ab\r\ncd\ref", kCrOnly, {4, 7, 9}},
      {"bare LF", "a\nb\r\n", kBareLf, {2, 5}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a\r\nb",
       kCrOnly,
       {6, 7}},
      {"line cut to what is kept", "abcdef\r\ng", {2, false}, {8, 9}},
      {"CR LF across the buffer border",
       std::string(65535, 'x') + "\r\nz",
       kCrOnly,
       {65537, 65538}},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, kNoLineLimit}) {
      ChunkedSource source(c.input, chunk);
      LineReader reader(source, c.options);
      std::vector<std::uint64_t> consumed;
      std::string line;
      while (reader.Next(line)) consumed.push_back(reader.bytes_consumed());
      EXPECT_EQ(consumed, c.after_each_line) << c.what << ", chunk " << chunk;
      EXPECT_EQ(reader.bytes_consumed(), c.input.size()) << c.what << ", chunk " << chunk;
    }
  }
}

TEST(LineReaderTest, FileSourceReadsFilesAndReportsErrors) {
  testing::TempDir dir;
  testing::WriteFile(dir / "list.sfv", "a b\r\nc\n");
  FileByteSource file(dir / "list.sfv");
  EXPECT_EQ(ReadLines(file, kBareLf), (Lines{"a b", "c"}));

  try {
    FileByteSource missing(dir / "missing.sfv");
    FAIL() << "opened a missing file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ENOENT);
  }

  // A FIFO without a writer gives no lines instead of blocking.
  ASSERT_EQ(::mkfifo((dir / "pipe.sfv").c_str(), 0644), 0);
  FileByteSource fifo(dir / "pipe.sfv");
  EXPECT_EQ(ReadLines(fifo, kCrOnly), Lines{});

  FileByteSource folder(dir.path());
  LineReader reader(folder, kCrOnly);
  std::string line;
  try {
    reader.Next(line);
    FAIL() << "read a directory";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), EISDIR);
    EXPECT_EQ(error.path(), dir.path());
  }
}

}  // namespace
}  // namespace zelvo
