// Checking against digest lists: the algorithms a line needs, the verdict and
// the algorithm a list settles on, and which line names a given file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/line_reader.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;
using K = DigestLineKind;

// The finished digests of `bytes` for the algorithms `judge` asks for `line`.
DigestSet DigestsFor(const DigestListJudge& judge, const DigestLine& line, std::string_view bytes) {
  // The judge is asked first because its answer depends on the lines it has already judged. Finish
  // comes before the set is handed back, so the caller can pass it straight to Judge.
  const std::vector<A> algorithms = judge.AlgorithmsFor(line);
  DigestSet digests(algorithms);
  digests.Update(bytes);
  digests.Finish();
  return digests;
}

// One list's lines in turn, all for the bytes "abc": what each line computes,
// its verdict, and the algorithm shown.
TEST(DigestListJudge, SeveralCandidatesThenTheFirstThatMatched) {
  // MD5 and XXH128 digests both have 32 hex digits, so an untagged line cannot tell which one it
  // holds. SHA-256 has 64 and does not share that doubt.
  const std::string md5 = DigestOf(A::kMd5, "abc");
  const std::string xxh128 = DigestOf(A::kXxh128, "abc");
  const std::string sha256 = DigestOf(A::kSha256, "abc");
  // Thirty-two zeros still parse as an entry with both candidates, yet match neither digest of
  // "abc".
  const std::string wrong(32, '0');
  struct Row {
    std::string line;
    std::vector<A> computed;
    bool good;
    A shown;
  };
  struct List {
    std::string_view what;
    std::vector<Row> rows;
  };
  // In the first list the wrong line settles nothing, so the second still computes both
  // candidates. Its MD5 match then narrows later untagged 32-digit lines to MD5, which is why a
  // correct XXH128 digest fails on the third. A tagged line keeps the algorithm it names, whatever
  // was settled.
  const List kLists[] = {
      {"MD5 first",
       {{wrong + "  a", {A::kMd5, A::kXxh128}, false, A::kMd5},
        {md5 + "  a", {A::kMd5, A::kXxh128}, true, A::kMd5},
        {xxh128 + "  a", {A::kMd5}, false, A::kMd5},
        {"XXH128 (a) = " + xxh128, {A::kXxh128}, true, A::kXxh128},
        {sha256 + "  a", {A::kSha256}, true, A::kSha256}}},
      {"XXH128 first",
       {{xxh128 + "  a", {A::kMd5, A::kXxh128}, true, A::kXxh128},
        {md5 + "  a", {A::kXxh128}, false, A::kXxh128},
        {"MD5 (a) = " + md5, {A::kMd5}, true, A::kMd5}}},
      {"a tagged match settles nothing",
       {{"MD5 (a) = " + md5, {A::kMd5}, true, A::kMd5},
        {xxh128 + "  a", {A::kMd5, A::kXxh128}, true, A::kXxh128}}},
  };
  for (const List& list : kLists) {
    SCOPED_TRACE(std::string(list.what));
    // One judge serves the whole list, because what an earlier row settled decides what a later
    // row computes.
    DigestListJudge judge;
    for (const Row& row : list.rows) {
      SCOPED_TRACE(row.line);
      const DigestLine line = ParseDigestLine(row.line);
      ASSERT_EQ(line.kind, K::kEntry);
      // This must run before Judge, since a match there can narrow the candidates for the
      // following lines.
      EXPECT_EQ(judge.AlgorithmsFor(line), row.computed);
      const DigestSet digests = DigestsFor(judge, line, "abc");
      const DigestListJudge::Verdict verdict = judge.Judge(line, digests);
      EXPECT_EQ(verdict.good, row.good);
      EXPECT_EQ(verdict.algorithm, row.shown);
    }
  }
}

TEST(DigestLineNamesFile, LastPartOfTheNameInAnyLetterCase) {
  const std::string sha = DigestOf(A::kSha256, "");
  struct Row {
    std::string line;
    std::string_view file;
    bool names;
  };
  // Both slash and backslash separate folders, and the whole last part must be equal: "xcd1.r00"
  // and "cd1.r001" fail, a trailing space counts as part of the name, and a trailing slash leaves
  // no name to match. A commented line and a name followed by eight digits name no file here.
  const Row kRows[] = {
      {sha + "  cd1.r00", "cd1.r00", true},
      {sha + "  CD1.R00", "cd1.r00", true},
      {sha + " *sub\\CD1.R00", "cd1.r00", true},
      {sha + "  a/b/cd1.r00", "CD1.r00", true},
      {sha + "  /abs/cd1.r00", "cd1.r00", true},
      {sha + "  my song.mp3", "my song.mp3", true},
      {sha + "  xcd1.r00", "cd1.r00", false},
      {sha + "  cd1.r001", "cd1.r00", false},
      {sha + "  cd1.r00 ", "cd1.r00", false},
      {sha + "  cd1.r00/", "cd1.r00", false},
      {sha + "  cd1.r00\\x", "cd1.r00", false},
      {"SHA256 (sub/cd1.r00) = " + sha, "cd1.r00", true},
      {"BLAKE3 (sub\\cd1.r00) = " + sha, "cd1.r00", true},
      {"# " + sha + "  cd1.r00", "cd1.r00", false},
      {"cd1.r00 1A2B3C4D", "cd1.r00", false},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(DigestLineNamesFile(ParseDigestLine(row.line), row.file), row.names) << row.line;
  }
}

TEST(FindDigestLineOf, TheFirstLineThatNamesTheFile) {
  const std::string md5 = DigestOf(A::kMd5, "");
  // "xa.bin" merely ends in the name sought, so "a.bin" is first named by "other\A.BIN". The exact
  // "a.bin" on the last line has another digest, which shows that the earlier line wins.
  const std::string file = "# a comment\n" + md5 + "  xa.bin\n" + md5 + "  other\\A.BIN\n" +
                           "BLAKE2s-128 (b.bin) = " + md5 + "\n" + std::string(32, 'f') +
                           "  a.bin\n";
  struct Row {
    std::string_view name;
    std::optional<std::string> text;  // the line found
  };
  const Row kRows[] = {
      {"a.bin", md5 + "  other\\A.BIN"},
      {"b.bin", "BLAKE2s-128 (b.bin) = " + md5},
      {"xa.bin", md5 + "  xa.bin"},
      {"c.bin", std::nullopt},
  };
  for (const Row& row : kRows) {
    // Each row reads the list from its start, so a name sought late may stand early: "xa.bin" is
    // sought third but is on the second line.
    MemoryByteSource source(file);
    DigestLineReader reader(source, A::kMd5);
    const std::optional<DigestLine> found = FindDigestLineOf(reader, row.name);
    // Stopping here on a mismatch keeps the dereference of row.text below valid.
    ASSERT_EQ(found.has_value(), row.text.has_value()) << row.name;
    if (found) {
      EXPECT_EQ(found->text, *row.text);
    }
  }
}

TEST(ChecksumListFormatOrSfv, AFileThatCannotBeReadIsTakenForAnSfv) {
  testing::TempDir dir;
  testing::WriteFile(dir / "SHA256SUMS", DigestOf(A::kSha256, "") + "  a\n");
  EXPECT_EQ(ChecksumListFormatOrSfv(dir / "SHA256SUMS").kind, ChecksumListKind::kDigest);
  EXPECT_EQ(ChecksumListFormatOrSfv(dir / "none").kind, ChecksumListKind::kSfv);
  EXPECT_EQ(ChecksumListFormatOrSfv(dir.path()).kind, ChecksumListKind::kSfv);  // a folder
}

// A line listing more than one digest is good only when every column, its
// CRC-32 and its size match; eight digits alone are good as XXH32 or CRC-32.
TEST(DigestListJudge, EveryFurtherCheckMustHold) {
  // The CR LF pair makes the digest of the raw bytes differ from that of the text with plain
  // newlines, which the " U" row relies on.
  const std::string bytes = "ab\r\nc";
  const std::string md5 = DigestOf(A::kMd5, bytes);
  const std::string sha256 = DigestOf(A::kSha256, bytes);
  const std::string xxh32 = DigestOf(A::kXxh32, bytes);
  const std::string sha1_lf = DigestOf(A::kSha1, "ab\nc");
  std::string crc(8, '0');
  {
    DigestSet set({}, true);
    set.Update(bytes);
    set.Finish();
    // Zero padding keeps the CRC at eight digits. The extra byte in the size is for the
    // terminator, which lands on the string's own final null.
    std::snprintf(crc.data(), crc.size() + 1, "%08x", static_cast<unsigned>(set.crc32()));
  }
  const std::string wrong_md5(32, '0');
  const std::string wrong_sha(64, '0');
  struct Row {
    std::string line;
    bool good;
    bool by_crc;
  };
  // With two columns, one wrong digest spoils the line whichever side it is on, and so does a
  // wrong CRC-32 beside a right MD5. by_crc is true for a tagged CRC32 line even when it fails,
  // but for eight untagged digits only when the CRC-32 is what matched.
  const std::vector<Row> kRows = {
      {"a  " + md5 + "  " + sha256, true, false},
      {"a  " + md5 + "  " + wrong_sha, false, false},
      {"a  " + wrong_md5 + "  " + sha256, false, false},
      {"a " + crc + " " + md5, true, false},
      {"a 00000000 " + md5, false, false},
      {"CRC32 (a) = " + crc, true, true},
      {"CRC32 (a) = 00000000", false, true},
      {crc + "  a", true, true},
      {xxh32 + "  a", true, false},
      {"00000000  a", false, false},
      {sha1_lf + " Ua", true, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.line);
    const DigestLine line = ParseDigestLine(row.line);
    ASSERT_EQ(line.kind, K::kEntry);
    // A new judge for each row keeps one row's match from narrowing the candidates of the next.
    DigestListJudge judge;
    // The CRC-32 is computed only if the line calls for it. For the " U" row the last argument
    // makes "ab\r\nc" hash as "ab\nc", giving the SHA-1 listed.
    DigestSet digests(judge.AlgorithmsFor(line), NeedsCrc(line.further),
                      line.further.universal_newlines);
    digests.Update(bytes);
    digests.Finish();
    const DigestListJudge::Verdict verdict = judge.Judge(line, digests);
    EXPECT_EQ(verdict.good, row.good);
    EXPECT_EQ(verdict.by_crc, row.by_crc);
  }
  // hashdeep's size: the digests match, the size does not.
  DigestLine sized = ParseDigestLine("a  " + md5);
  DigestListJudge judge;
  DigestSet digests(judge.AlgorithmsFor(sized));
  digests.Update(bytes);
  digests.Finish();
  // The size is set by hand, as the parsed text has none. The same digests are judged twice, so
  // only the size, 5 and then 6 for five bytes, can change the verdict.
  sized.further.size = bytes.size();
  EXPECT_TRUE(judge.Judge(sized, digests).good);
  sized.further.size = bytes.size() + 1;
  EXPECT_FALSE(judge.Judge(sized, digests).good);
}

}  // namespace
}  // namespace zelvo
