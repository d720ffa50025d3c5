// The judge: a listed entry and what the read of its file gave, in; the
// verdict, out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelvo/entry_judge.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;

// The expected CRC is given nowhere but in the text, so the verdict on such a line rests on the
// digits there: "8CDC1683" and "8cdc1683" both have to match a read whose CRC is 0x8CDC1683.
GroupLine SfvLine(const std::string& text) {
  GroupLine line;
  line.entry.text = text;
  return line;
}

// One candidate makes a line whose algorithm is known. Several make an ambiguous one, such as a
// 16-byte digest that may be MD5 or XXH128.
GroupLine DigestLine(std::vector<A> candidates, const DigestBytes& digest) {
  GroupLine line;
  line.kind = GroupLine::Kind::kDigest;
  line.algorithms = std::move(candidates);
  line.digest = digest;
  return line;
}

// Carries neither algorithms nor a digest, so its kind has to decide the verdict, ahead of whether
// the file was found.
GroupLine NotSupported() {
  GroupLine line;
  line.kind = GroupLine::Kind::kNotSupported;
  line.tag = "BLAKE3";
  return line;
}

// A PAR2 index's file: its MD5 and its size.
GroupLine Par2Line(const DigestBytes& md5, std::uint64_t size) {
  GroupLine line = DigestLine({A::kMd5}, md5);
  // Set on top of a digest line, so size and MD5 both have to match: for a line of 10 bytes, a
  // read of 11 is bad even with the right MD5.
  line.size = size;
  return line;
}

GroupLine NoEntry() {
  GroupLine line;
  line.kind = GroupLine::Kind::kNoEntry;
  line.note = DigestLineNote::kNotAChecksumLine;
  return line;
}

// Takes its read by value, so it can wrap a Read(...) call within a table row and hand back the
// changed copy.
FileRead Sized(FileRead read, std::uint64_t size) {
  read.size = size;
  return read;
}

FileRead Read(std::uint32_t crc, std::vector<std::pair<A, DigestBytes>> digests = {}) {
  FileRead read;
  // Tells an empty file, whose CRC is 0 too, from a missing one.
  read.found = true;
  read.crc = crc;
  read.digests = std::move(digests);
  return read;
}

// Without the found flag that Read sets, a digest or SFV line judged against this is missing, not
// bad.
const FileRead kNotFound{};

TEST(EntryJudgeTest, EntryAndReadInVerdictOut) {
  // Each constant repeats a byte of its own, so two digests are equal only where a row uses the
  // same constant twice. One row files these bytes under SHA-512 to show that equal bytes under
  // another algorithm do not match.
  const DigestBytes sha(32, 0x5a);
  const DigestBytes other(32, 0x33);
  const DigestBytes md5(16, 0x11);
  const DigestBytes xxh(16, 0x22);
  const struct {
    const char* what;
    GroupLine line;
    FileRead read;
    Verdict verdict;
  } cases[] = {
      {"SFV line, its CRC read", SfvLine("a.bin 8CDC1683"), Read(0x8CDC1683), Verdict::kGood},
      {"SFV line in lower case", SfvLine("a.bin 8cdc1683"), Read(0x8CDC1683), Verdict::kGood},
      {"SFV line, another CRC read", SfvLine("a.bin 8CDC1683"), Read(0x12345678), Verdict::kBad},
      {"SFV line, no file", SfvLine("a.bin FFFFFFFF"), kNotFound, Verdict::kMissing},
      {"SFV line, an empty file", SfvLine("e 00000000"), Read(0), Verdict::kGood},
      {"digest line, its digest read", DigestLine({A::kSha256}, sha), Read(0, {{A::kSha256, sha}}),
       Verdict::kGood},
      {"digest line, another digest read", DigestLine({A::kSha256}, sha),
       Read(0, {{A::kSha256, other}}), Verdict::kBad},
      {"digest line, its algorithm not read", DigestLine({A::kSha256}, sha),
       Read(0, {{A::kSha512, sha}}), Verdict::kBad},
      {"digest line, no file", DigestLine({A::kSha256}, sha), kNotFound, Verdict::kMissing},
      {"MD5 or XXH128, XXH128 matches", DigestLine({A::kMd5, A::kXxh128}, xxh),
       Read(0, {{A::kMd5, md5}, {A::kXxh128, xxh}}), Verdict::kGood},
      {"MD5 or XXH128, neither matches", DigestLine({A::kMd5, A::kXxh128}, DigestBytes(16, 0)),
       Read(0, {{A::kMd5, md5}, {A::kXxh128, xxh}}), Verdict::kBad},
      {"not supported, whatever was read", NotSupported(), Read(0), Verdict::kNotSupported},
      {"not supported, no file", NotSupported(), kNotFound, Verdict::kNotSupported},
      {"PAR2 file, size and MD5 match", Par2Line(md5, 10), Sized(Read(0, {{A::kMd5, md5}}), 10),
       Verdict::kGood},
      {"PAR2 file, its MD5 but another size", Par2Line(md5, 10),
       Sized(Read(0, {{A::kMd5, md5}}), 11), Verdict::kBad},
      {"PAR2 file, its size but another MD5", Par2Line(md5, 10),
       Sized(Read(0, {{A::kMd5, xxh}}), 10), Verdict::kBad},
      {"PAR2 file, no file", Par2Line(md5, 10), kNotFound, Verdict::kMissing},
      {"no entry, whatever was read", NoEntry(), Read(0), Verdict::kNoEntry},
  };
  for (const auto& c : cases) {
    // A judge carries what an ambiguous line settled on to later lines. A new one per row keeps
    // the verdicts independent of the rows' order.
    DigestListJudge settled;
    EXPECT_EQ(JudgeEntry(c.line, c.read, settled), c.verdict) << c.what;
  }
}

TEST(EntryJudgeTest, TheFirstMatchOfAnAmbiguousLineHoldsForTheListsLaterLines) {
  const DigestBytes md5(16, 0x11);
  const DigestBytes xxh(16, 0x22);
  // Holds a digest for both candidates, with different bytes, so neither line below lacks a digest
  // to be compared with.
  const FileRead both = Read(0, {{A::kMd5, md5}, {A::kXxh128, xxh}});
  DigestListJudge settled;
  EXPECT_EQ(JudgeEntry(DigestLine({A::kMd5, A::kXxh128}, xxh), both, settled), Verdict::kGood);
  // The list is an XXH128 list now: a later line that only MD5 matches is bad.
  EXPECT_EQ(JudgeEntry(DigestLine({A::kMd5, A::kXxh128}, md5), both, settled), Verdict::kBad);
  EXPECT_EQ(settled.AlgorithmsFor(std::vector<A>{A::kMd5, A::kXxh128}), std::vector<A>{A::kXxh128});
}

}  // namespace
}  // namespace zelvo
