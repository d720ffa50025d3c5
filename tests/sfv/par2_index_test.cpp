// PAR2 index files read as checksum lists, on sets made by par2cmdline:
// names, sizes and MD5s; damaged packets skipped; what is no PAR2 index.
#include "zelvo/par2_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

TEST(Par2IndexName, IndexFilesButNotVolumes) {
  struct Row {
    std::string_view name;
    bool index;
  };
  const Row kRows[] = {
      {"rel.par2", true},           {"REL.PAR2", true},           {"dir/rel.par2", true},
      {"rel.vol00+01.par2", false}, {"rel.VOL15+16.PAR2", false}, {"rel.vol.par2", true},
      {"rel.vol1+x.par2", true},    {"rel.par2.txt", false},      {".par2", false},
      {"rel.sfv", false},
  };
  for (const Row& row : kRows) EXPECT_EQ(IsPar2IndexName(row.name), row.index) << row.name;
}

class Par2IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v par2 > /dev/null") != 0) GTEST_SKIP() << "par2 is not installed";
    testing::WriteFile(dir_ / "a.bin", std::string(100000, 'a'));
    testing::WriteFile(dir_ / "b c.txt", "hello\n");
    ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
    testing::WriteFile(dir_ / "sub/x", "x");
    const std::string command =
        "cd '" + dir_.path() +
        "' && par2 create -q -q -b4 -c1 -n1 rel.par2 a.bin 'b c.txt' sub/x > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static std::vector<std::string> Described(const Par2Index& index) {
    std::vector<std::string> out;
    for (const Par2File& file : index.files) {
      out.push_back(file.name + " " + std::to_string(file.size) + " " + DigestHex(file.md5));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  testing::TempDir dir_;
};

TEST_F(Par2IndexTest, NamesSizesAndDigestsOfASet) {
  const std::vector<std::string> expected = {
      "a.bin 100000 " + DigestOf(DigestAlgorithm::kMd5, std::string(100000, 'a')),
      "b c.txt 6 " + DigestOf(DigestAlgorithm::kMd5, "hello\n"),
      "sub/x 1 " + DigestOf(DigestAlgorithm::kMd5, "x"),
  };
  for (const char* file : {"rel.par2", "rel.vol0+1.par2"}) {
    if (!testing::Exists(dir_ / file)) continue;
    const std::optional<Par2Index> index = ReadPar2Index(dir_ / file);
    ASSERT_TRUE(index) << file;
    EXPECT_FALSE(index->damaged) << file;
    EXPECT_EQ(Described(*index), expected) << file;
  }
}

// A damaged packet is skipped and the reading goes on at the next header; a
// file cut short keeps what was read before the cut.
TEST_F(Par2IndexTest, DamagedPacketsAreSkipped) {
  std::string bytes = testing::ReadFile(dir_ / "rel.par2");
  const std::size_t name = bytes.find("b c.txt");
  ASSERT_NE(name, std::string::npos);
  bytes[name] = 'B';
  testing::WriteFile(dir_ / "damaged.par2", bytes);
  std::optional<Par2Index> index = ReadPar2Index(dir_ / "damaged.par2");
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->damaged);
  EXPECT_EQ(index->files.size(), 2u);
  for (const Par2File& file : index->files) EXPECT_NE(file.name, "B c.txt");

  testing::WriteFile(dir_ / "cut.par2", testing::ReadFile(dir_ / "rel.par2").substr(0, name + 4));
  index = ReadPar2Index(dir_ / "cut.par2");
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->damaged);
  EXPECT_LT(index->files.size(), 3u);
}

TEST(Par2Index, WhatIsNoPar2Index) {
  testing::TempDir dir;
  std::string noise;
  std::uint32_t state = 99;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>(state >> 24);
  }
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"empty", ""},
      {"random bytes", noise},
      {"a lone header", std::string("PAR2\0PKT", 8) + std::string(56, '\0')},
      {"a header claiming more than the file", std::string("PAR2\0PKT\xff\xff\xff\xff", 12)},
      {"an SFV", "a.bin 0A1B2C3D\r\n"},
  };
  for (const auto& [what, bytes] : rows) {
    testing::WriteFile(dir / "x.par2", bytes);
    EXPECT_FALSE(ReadPar2Index(dir / "x.par2")) << what;
  }
  EXPECT_THROW(ReadPar2Index(dir / "gone.par2"), FileError);
}

}  // namespace
}  // namespace zelvo
