// A group of checksum files read before it is checked: one file for every
// path that reaches it, the digests its lines need, and the verdict on a
// digest line whose algorithm its length alone cannot tell.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/checksum_group.h"
#include "zelvo/digest.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/list_entries.h"
#include "zelvo/shared_reads.h"

namespace zelvo::testing {
namespace {

using A = DigestAlgorithm;

TEST(ChecksumGroupTest, OneFileForEveryPathToIt) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
  WriteFile(dir / "a/x", "x");
  const std::string md5 = DigestOf(A::kMd5, "x");
  const std::string sha = DigestOf(A::kSha256, "x");
  WriteFile(dir / "a/one.md5", md5 + "  x\n" + md5 + "  gone\nBLAKE2s-256 (x) = " + sha + "\n");
  WriteFile(dir / "two.sha256", sha + "  a/x\n" + sha + " *./a//x\n");
  WriteFile(dir / "three.sfv", "; comment\r\na/x 8CDC1683\r\n");
  std::vector<SfvToCheck> lists = {{dir.path() + "/a/", "one.md5", "one.md5"},
                                   {dir.path() + "/", "two.sha256", "two.sha256"},
                                   {dir.path() + "/", "three.sfv", "three.sfv"},
                                   {dir.path() + "/", "gone.sha1", "gone.sha1"}};
  for (SfvToCheck& list : lists) SetKindByName(list);
  SharedNameResolver names;
  const GroupPlan plan = PlanGroup(lists, names);

  ASSERT_EQ(plan.shared.size(), 1u);
  EXPECT_EQ(plan.Find(KeyOfFile(dir.path() + "/a/x")), 0u);
  EXPECT_EQ(plan.Find(KeyOfFile(dir.path() + "/./a//x")), 0u);
  EXPECT_EQ(plan.Find(KeyOfFile(dir.path() + "/a/gone")), kNoFile);
  EXPECT_EQ(plan.shared[0].lines, 4u);
  EXPECT_EQ(plan.shared[0].Digests(), (std::vector<A>{A::kMd5, A::kSha256}));
  EXPECT_TRUE(plan.shared[0].needs_crc);
  ASSERT_EQ(plan.lists.size(), 4u);  // the list that cannot be read is reported at its turn

  // Each list is read again as it is checked.
  ListEntryReader entries(lists[0]);
  std::vector<GroupLine> one;
  for (GroupLine line; entries.Next(line);) one.push_back(std::move(line));
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0].entry.name, "x");
  EXPECT_EQ(one[2].kind, GroupLine::Kind::kNotSupported);
  EXPECT_EQ(one[2].tag, "BLAKE2s-256");
  EXPECT_EQ(one[2].entry.name, "x");
}

// Which files of a group share a read, and which digests each read
// computes: the plan summed up as "file: digests [+crc] xN" per shared file
// ("file -U:" for its read with universal newlines).
std::string Summary(const GroupPlan& plan, const std::string& dir) {
  std::string text;
  for (const char* name : {"x", "y"}) {
    for (const bool universal : {false, true}) {
      const std::size_t at = plan.Find(KeyOfFile(dir + "/" + name, universal));
      if (at == kNoFile) continue;
      const SharedFile& file = plan.shared[at];
      EXPECT_EQ(file.universal_newlines, universal);
      text += std::string(name) + (universal ? " -U:" : ":");
      for (A digest : file.Digests()) text += " " + std::string(DigestName(digest));
      if (file.needs_crc) text += " +crc";
      text += " x" + std::to_string(file.lines) + "; ";
    }
  }
  return text;
}

TEST(ChecksumGroupTest, PlanTable) {
  const std::string md5x = DigestOf(A::kMd5, "x"), md5y = DigestOf(A::kMd5, "y");
  const std::string shax = DigestOf(A::kSha256, "x"), shay = DigestOf(A::kSha256, "y");
  const std::string sha1x = DigestOf(A::kSha1, "x"), sha1y = DigestOf(A::kSha1, "y");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> lists;  // name, contents
    std::string plan;
  } cases[] = {
      {"an SFV naming each file once: nothing shared, each checked as in a list alone",
       {{"a.sfv", "x 8CDC1683\r\ny 00000000\r\ngone 00000000\r\n"}},
       ""},
      {"an SFV and a SHA256SUMS of the same file: one read, the CRC riding along",
       {{"a.sfv", "x 8CDC1683\r\n"}, {"SHA256SUMS", shax + "  x\n"}},
       "x: sha256 +crc x2; "},
      {"two digest lists of two files, an SFV of one: each file read once with both digests",
       {{"a.md5", md5x + "  x\n" + md5y + "  y\n"},
        {"b.sha256", shax + "  x\n" + shay + "  y\n"},
        {"c.sfv", "y 00000000\r\n"}},
       "x: md5 sha256 x2; y: md5 sha256 +crc x3; "},
      {"a file listed twice by one list: one read for both lines",
       {{"a.sha1", sha1y + "  y\n" + sha1y + "  ./y\n"}},
       "y: sha1 x2; "},
      {"a digest list naming no file: nothing to read", {{"a.md5", md5x + "  nothing\n"}}, ""},
      {"shasum -U lines: a read of their own, apart from the plain lines' read",
       {{"a.sha1", sha1x + "  x\n" + sha1x + " Ux\n"},
        {"b.sha1", sha1x + " Ux\n" + sha1x + "  x\n"}},
       "x: sha1 x2; x -U: sha1 x2; "},
      {"further columns and a CRC column: their digests and the CRC ride with the shared read",
       {{"a.md5", "x 8CDC1683 " + md5x + "\n"}, {"b.md5", "x  " + md5x + "  " + shax + "\n"}},
       // A group's one read computes every candidate of a column's length.
       "x: md5 sha256 blake3 sha3-256 sha512-256 blake2b-256 +crc x2; "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "x", "x");
    WriteFile(dir / "y", "y");
    std::vector<SfvToCheck> lists;
    for (const auto& [name, contents] : c.lists) {
      WriteFile(dir / name, contents);
      lists.push_back({dir.path() + "/", name, name});
      SetKindByName(lists.back());
    }
    SharedNameResolver names;
    EXPECT_EQ(Summary(PlanGroup(lists, names), dir.path()), c.plan) << c.what;
  }
}

// A shared file's read is held for the lines after the first, as it was
// read (a digest the read did not compute stays absent), until the last.
TEST(ChecksumGroupTest, SharedReadsHeldUntilTheLastLine) {
  SharedFile shared;
  shared.digests = 1u << static_cast<unsigned>(A::kMd5) | 1u << static_cast<unsigned>(A::kSha256);
  shared.lines = 2;
  SharedReads reads(2);
  EXPECT_TRUE(reads.TakeRead(1, "a/x"));
  EXPECT_FALSE(reads.TakeRead(1, "./a//x"));
  FileRead read;
  read.found = true;
  read.crc = 0x8CDC1683;
  read.digests = {{A::kSha256, DigestBytes(32, 0x33)}};
  reads.Keep(1, shared, read, nullptr);
  for (int line = 0; line < 3; ++line) {
    const SharedReads::Held held = reads.Report(1, shared);
    const bool kept = line < 2;  // a line more than the plan counted finds no read
    EXPECT_EQ(held.read.found, kept);
    EXPECT_EQ(held.path, kept ? "a/x" : "");
    EXPECT_EQ(held.read.crc, kept ? 0x8CDC1683u : 0u);
    EXPECT_EQ(held.read.Result(A::kMd5), nullptr);
    const DigestBytes* sha = held.read.Result(A::kSha256);
    ASSERT_EQ(sha != nullptr, kept);
    if (sha != nullptr) {
      EXPECT_EQ(*sha, DigestBytes(32, 0x33));
    }
  }
}

// Lines of 32 digits that may be MD5 or XXH128, judged in turn against the
// digests of their read by the list's judge, which carries from line to line.
TEST(ChecksumGroupTest, TheLatestMatchIsTheLikeliestForLaterLines) {
  const auto line = [](std::vector<A> candidates, const DigestBytes& digest) {
    GroupLine made;
    made.kind = GroupLine::Kind::kDigest;
    made.algorithms = std::move(candidates);
    made.digest = digest;
    return made;
  };
  const DigestBytes m(16, 0x11);
  const DigestBytes x(16, 0x22);
  FileRead read;
  read.found = true;
  read.digests = {{A::kMd5, m}, {A::kXxh128, x}};
  struct Step {
    GroupLine line;
    bool good;
    std::optional<A> chosen_after;
  };
  const std::vector<A> both = {A::kMd5, A::kXxh128};
  const std::vector<std::vector<Step>> runs = {
      // A later line that fits another candidate read is good, and that
      // candidate the likeliest from then on.
      {{line(both, x), true, A::kXxh128}, {line(both, m), true, A::kMd5}},
      {{line(both, m), true, A::kMd5}, {line(both, x), true, A::kXxh128}},
      // A bad line settles nothing; a tagged line neither, nor is it held to the choice.
      {{line(both, DigestBytes(16, 0)), false, std::nullopt},
       {line({A::kXxh128}, x), true, std::nullopt},
       {line(both, m), true, A::kMd5},
       {line({A::kXxh128}, x), true, A::kMd5}},
  };
  const auto results = [&read](A algorithm) { return read.Result(algorithm); };
  for (const std::vector<Step>& run : runs) {
    DigestListJudge judge;
    for (const Step& step : run) {
      EXPECT_EQ(judge.Judge(step.line.algorithms, step.line.digest, results).good, step.good);
      // What is settled is all a later ambiguous line computes first.
      EXPECT_EQ(judge.AlgorithmsFor(both), std::vector<A>{step.chosen_after.value_or(A::kMd5)});
      EXPECT_EQ(judge.Guessing(both), !step.chosen_after);
    }
  }
  read.found = true;
  read.digests.clear();  // a digest the read did not compute never matches
  DigestListJudge judge;
  EXPECT_FALSE(judge.Judge(both, m, results).good);
}

}  // namespace
}  // namespace zelvo::testing
