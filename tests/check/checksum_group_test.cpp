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

  ASSERT_EQ(plan.files.size(), 1u);
  EXPECT_EQ(plan.files[0].lines, 4u);
  EXPECT_EQ(plan.files[0].digests, (std::vector<A>{A::kMd5, A::kSha256}));
  ASSERT_EQ(plan.lists.size(), 4u);
  const std::vector<GroupLine>& one = plan.lists[0].lines;
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0].file, 0u);
  EXPECT_EQ(one[1].file, kNoFile);
  EXPECT_EQ(one[2].kind, GroupLine::Kind::kNotSupported);
  EXPECT_EQ(one[2].tag, "BLAKE2s-256");
  EXPECT_EQ(one[2].entry.name, "x");
  EXPECT_EQ(plan.lists[1].lines.size(), 2u);
  ASSERT_EQ(plan.lists[2].lines.size(), 1u);
  EXPECT_EQ(plan.lists[2].lines[0].kind, GroupLine::Kind::kSfv);
  EXPECT_EQ(plan.lists[2].lines[0].entry.text, "a/x 8CDC1683");
  EXPECT_FALSE(plan.lists[2].error);
  EXPECT_TRUE(plan.lists[3].error);  // reported at its turn
}

// Which entries of a group share a read, and which digests each read computes:
// the plan summed up as "file: digests [+crc] xN" per file read, then each
// list's lines as the file each names ("-" for none).
std::string Summary(const GroupPlan& plan) {
  std::string text;
  for (const GroupFile& file : plan.files) {
    text += file.path.substr(file.path.rfind('/') + 1) + ":";
    for (A digest : file.digests) text += " " + std::string(DigestName(digest));
    if (file.needs_crc) text += " +crc";
    text += " x" + std::to_string(file.lines) + "; ";
  }
  for (const GroupList& list : plan.lists) {
    text += list.name + " [";
    for (const GroupLine& line : list.lines) {
      if (&line != &list.lines.front()) text += " ";
      text += line.file == kNoFile ? "-" : std::to_string(line.file);
    }
    text += "] ";
  }
  return text;
}

TEST(ChecksumGroupTest, PlanTable) {
  const std::string md5x = DigestOf(A::kMd5, "x"), md5y = DigestOf(A::kMd5, "y");
  const std::string shax = DigestOf(A::kSha256, "x"), shay = DigestOf(A::kSha256, "y");
  const std::string sha1y = DigestOf(A::kSha1, "y");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> lists;  // name, contents
    std::string plan;
  } cases[] = {
      {"an SFV alone: the CRC of each file",
       {{"a.sfv", "x 8CDC1683\r\ny 00000000\r\ngone 00000000\r\n"}},
       "x: +crc x1; y: +crc x1; a.sfv [0 1 -] "},
      {"an SFV and a SHA256SUMS of the same file: one read, the CRC riding along",
       {{"a.sfv", "x 8CDC1683\r\n"}, {"SHA256SUMS", shax + "  x\n"}},
       "x: sha256 +crc x2; a.sfv [0] SHA256SUMS [0] "},
      {"two digest lists of two files, an SFV of one: each file read once with both digests",
       {{"a.md5", md5x + "  x\n" + md5y + "  y\n"},
        {"b.sha256", shax + "  x\n" + shay + "  y\n"},
        {"c.sfv", "y 00000000\r\n"}},
       "x: md5 sha256 x2; y: md5 sha256 +crc x3; a.md5 [0 1] b.sha256 [0 1] c.sfv [1] "},
      {"a file listed twice by one list: one read for both lines",
       {{"a.sha1", sha1y + "  y\n" + sha1y + "  ./y\n"}},
       "y: sha1 x2; a.sha1 [0 0] "},
      {"a digest list naming no file: nothing to read",
       {{"a.md5", md5x + "  nothing\n"}},
       "a.md5 [-] "},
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
    EXPECT_EQ(Summary(PlanGroup(lists, names)), c.plan) << c.what;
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
