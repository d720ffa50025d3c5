// sfvverify and PAR2 sets made by par2cmdline: the index file checked as a
// list (each file's size and MD5), a damaged packet, files that are no PAR2
// index, -r and -u beside the recovery volumes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";

std::string Heading(const std::string& list) {
  return "Processing checksum file: " + list + "...\n";
}
std::string Checked(const std::string& name, bool good) {
  return "Checking file " + name + " ... " + (good ? "GOOD!\n" : "BAD!\n");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The verdict of each file record, by name, in order.
std::vector<std::pair<std::string, std::string>> Verdicts(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> verdicts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json record = nlohmann::json::parse(line);
    if (record.contains("name")) verdicts.emplace_back(record["name"], record["verdict"]);
  }
  return verdicts;
}

const std::string kFileDescription("PAR 2.0\0FileDesc", 16);

class SfvVerifyPar2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    par2_ = FindProgram("par2");
    if (!par2_) GTEST_SKIP() << "par2 is not installed";
  }
  // A set of three files in `folder`: rel.par2 and one recovery volume.
  void MakeSet(const TempDir& folder) {
    MakeFile(folder / "a.bin", "first file\n");
    MakeFile(folder / "b.bin", "second file\n");
    MakeFile(folder / "c.bin", std::string(5000, 'c'));
    // Small blocks and one recovery block: the set is made in a moment.
    RunOptions options;
    options.folder = folder.path();
    const RunResult made = RunProgram(
        *par2_, {"create", "-q", "-q", "-b4", "-c1", "-n1", "rel.par2", "a.bin", "b.bin", "c.bin"},
        options);
    ASSERT_EQ(made.status, 0) << made.output << made.errors;
    ASSERT_TRUE(std::filesystem::exists(folder / "rel.vol0+1.par2"));
  }
  static RunResult Verify(const TempDir& folder, const std::vector<std::string>& args) {
    RunOptions options;
    options.folder = folder.path();
    RunResult result = RunProgram(kSfvVerify, args, options);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.errors, "");
    return result;
  }
  // One byte of the file's MD5 changed in the File Description packet of
  // `name`: the packet's own MD5 no longer holds.
  static void DamagePacketOf(const TempDir& folder, const std::string& name) {
    std::string index = ReadAll(folder / "rel.par2");
    // The type ends 16 bytes into the header's last quarter; the body's name at 56.
    constexpr std::size_t kBody = 16;
    std::size_t type = index.find(kFileDescription);
    while (type != std::string::npos && index.compare(type + kBody + 56, name.size(), name) != 0) {
      type = index.find(kFileDescription, type + 1);
    }
    ASSERT_NE(type, std::string::npos) << "no packet names " << name;
    index[type + kBody + 20] ^= 1;
    MakeFile(folder / "rel.par2", index);
  }

  std::optional<std::string> par2_;
};

TEST_F(SfvVerifyPar2Test, GoodSet) {
  TempDir dir;
  MakeSet(dir);
  const RunResult result = Verify(dir, {"rel.par2"});
  EXPECT_EQ(result.status, 0);
  // The files in the order of their packets, which par2 sorts by file ID.
  for (const std::string name : {"a.bin", "b.bin", "c.bin"}) {
    EXPECT_NE(result.output.find(Checked(name, true)), std::string::npos) << result.output;
  }
  EXPECT_TRUE(result.output.starts_with(kTitle + Heading("rel.par2"))) << result.output;
  EXPECT_TRUE(result.output.ends_with("All tested files were good!\n")) << result.output;
}

TEST_F(SfvVerifyPar2Test, ChangedDeletedAndDamaged) {
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> spoil;
    std::vector<std::pair<std::string, std::string>> verdicts;  // sorted by name
    std::string last_line;
  };
  const std::vector<Row> rows = {
      {"one_changed_one_deleted",
       [](const TempDir& dir) {
         MakeFile(dir / "a.bin", "first File\n");  // the same size, another MD5
         ASSERT_EQ(::unlink((dir / "c.bin").c_str()), 0);
       },
       {{"a.bin", "bad"}, {"b.bin", "good"}, {"c.bin", "missing"}},
       "There were bad files!"},
      {"one_longer",
       [](const TempDir& dir) { MakeFile(dir / "b.bin", "second file\nand more\n"); },
       {{"a.bin", "good"}, {"b.bin", "bad"}, {"c.bin", "good"}},
       "There were bad files!"},
      // The file of the damaged packet is not checked, and the run says so.
      {"damaged_packet",
       [](const TempDir& dir) { DamagePacketOf(dir, "b.bin"); },
       {{"a.bin", "good"}, {"c.bin", "good"}},
       "I/O error 22: damaged PAR2 packets were skipped: rel.par2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    MakeSet(dir);
    row.spoil(dir);
    const RunResult json = Verify(dir, {"--json", "rel.par2"});
    EXPECT_EQ(json.status, 1);
    auto verdicts = Verdicts(json.output);
    std::sort(verdicts.begin(), verdicts.end());
    EXPECT_EQ(verdicts, row.verdicts) << json.output;
    const RunResult text = Verify(dir, {"rel.par2"});
    EXPECT_EQ(text.status, 1);
    EXPECT_TRUE(text.output.ends_with(row.last_line + "\n")) << text.output;
  }
}

// No hang, one line: random bytes named .par2, an index cut off before its
// first file's packet, an empty file.
TEST_F(SfvVerifyPar2Test, NotAPar2Index) {
  TempDir dir;
  MakeSet(dir);
  std::string random;
  for (int i = 0; i < 4096; ++i) random.push_back(static_cast<char>((i * 7919 + 13) % 251));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"random.par2", random},
      {"cut.par2", ReadAll(dir / "rel.par2").substr(0, 100)},
      {"empty.par2", ""},
  };
  for (const auto& [name, bytes] : files) {
    MakeFile(dir / name, bytes);
    const RunResult result = Verify(dir, {name});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.output,
              kTitle + Heading(name) + "I/O error 22: not a PAR2 index: " + name + "\n");
  }
}

// -r checks the index and not its recovery volumes; -u names no .par2 file
// and counts the files the index lists as listed.
TEST_F(SfvVerifyPar2Test, TreeAndUnlisted) {
  TempDir dir;
  MakeSet(dir);
  MakeFile(dir / "extra.txt", "");
  MakeFile(dir / "other.vol12+34.PAR2", "");
  const RunResult result = Verify(dir, {"-r", "-u", "."});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find(Heading("rel.par2")), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("vol"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("UNLISTED: extra.txt\n"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("UNLISTED: a.bin"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("UNLISTED: rel"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace zelvo::testing
