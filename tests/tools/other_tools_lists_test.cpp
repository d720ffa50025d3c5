// The checksum lists rhash, xxhsum, hashdeep and shasum write: each written
// by the tool itself, checked by the tool's own check first, then by
// sfvverify, good as written and bad once a file or a column is changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

struct WrittenList {
  const char* label;
  std::vector<std::string> write;  // the tool and its options; the files follow
  std::vector<std::string> check;  // the tool's own check; the list follows
  // The verdict every file gets: "GOOD!", or the end of a line not checked.
  const char* verdict;
  // A change to the list's text that makes one file's line bad although its
  // first digest still matches (empty: none for this form).
  const char* edit_from = "";
  const char* edit_to = "";
};

void PrintTo(const WrittenList& list, std::ostream* out) {
  *out << list.label;
}

const std::vector<std::string> kFiles = {"a.txt", "b c.bin"};

class OtherToolsLists : public ::testing::TestWithParam<WrittenList> {
 protected:
  void SetUp() override {
    MakeFile(dir_ / "a.txt", "hello\r\nworld\r\n");
    MakeFile(dir_ / "b c.bin", "x");
  }
  RunResult In(const std::string& program, const std::vector<std::string>& args) {
    RunResult result = RunProgram(program, args, {dir_.path()});
    EXPECT_FALSE(result.hung);
    return result;
  }
  // sfvverify on the list: every file's verdict line, sorted (hashdeep's
  // threads list the files in the order they finish).
  std::string Verdicts(const std::string& list, int expected_status) {
    const RunResult result = In(kSfvVerify, {list});
    EXPECT_EQ(result.status, expected_status) << result.output << result.errors;
    std::vector<std::string> lines;
    for (std::size_t at = 0;
         (at = result.output.find("Checking file ", at)) != std::string::npos;) {
      const std::size_t end = result.output.find('\n', at);
      lines.push_back(result.output.substr(at, end - at + 1));
      at = end;
    }
    std::sort(lines.begin(), lines.end());
    std::string verdicts;
    for (const std::string& line : lines) verdicts += line;
    return verdicts;
  }
  TempDir dir_;
};

TEST_P(OtherToolsLists, ReadAsTheToolWroteThem) {
  const WrittenList& list = GetParam();
  const auto tool = FindProgram(list.write.front());
  if (!tool) GTEST_SKIP() << list.write.front() << " is not installed";
  std::vector<std::string> write(list.write.begin() + 1, list.write.end());
  write.insert(write.end(), kFiles.begin(), kFiles.end());
  const RunResult made = In(*tool, write);
  ASSERT_EQ(made.status, 0) << made.errors;
  // Not named for an algorithm: the content tells the form.
  WriteFile(dir_ / "list.out", made.output);
  std::vector<std::string> check(list.check.begin() + 1, list.check.end());
  check.push_back("list.out");
  if (list.check.front() == "hashdeep") check.insert(check.end(), kFiles.begin(), kFiles.end());
  const RunResult own = In(*FindProgram(list.check.front()), check);
  ASSERT_EQ(own.status, 0) << "the tool's own check: " << own.output << own.errors;

  const bool good = std::string(list.verdict) == "GOOD!";
  std::string expected;
  for (const std::string& name : kFiles)
    expected += "Checking file " + name + " ... " + list.verdict + "\n";
  EXPECT_EQ(Verdicts("list.out", good ? 0 : 1), expected) << made.output;
  if (!good) return;

  if (*list.edit_from != '\0') {
    std::string edited = made.output;
    const std::size_t at = edited.find(list.edit_from);
    ASSERT_NE(at, std::string::npos) << made.output;
    edited.replace(at, std::string_view(list.edit_from).size(), list.edit_to);
    WriteFile(dir_ / "edited.out", edited);
    EXPECT_EQ(Verdicts("edited.out", 1),
              "Checking file a.txt ... BAD!\nChecking file b c.bin ... GOOD!\n")
        << edited;
  }
  MakeFile(dir_ / "b c.bin", "y");
  EXPECT_EQ(Verdicts("list.out", 1),
            "Checking file a.txt ... GOOD!\nChecking file b c.bin ... BAD!\n");
}

INSTANTIATE_TEST_SUITE_P(
    ByWritingTool, OtherToolsLists,
    ::testing::Values(
        WrittenList{"xxhsum_H0", {"xxhsum", "-H0"}, {"xxhsum", "-c"}, "GOOD!"},
        WrittenList{"xxhsum_H1", {"xxhsum", "-H1"}, {"xxhsum", "-c"}, "GOOD!"},
        WrittenList{
            "rhash_simple_crc32", {"rhash", "--simple", "--crc32"}, {"rhash", "-c"}, "GOOD!"},
        // The SHA-256 column is wrong, the MD5 still right.
        WrittenList{"rhash_md5_sha256",
                    {"rhash", "--md5", "--sha256"},
                    {"rhash", "-c"},
                    "GOOD!",
                    "8f9e99332aa1",
                    "0f9e99332aa1"},
        WrittenList{"rhash_sfv_md5", {"rhash", "--sfv", "--md5"}, {"rhash", "-c"}, "GOOD!"},
        // The CRC column is wrong, the MD5 still right.
        WrittenList{"rhash_sfv_crc32_md5",
                    {"rhash", "--sfv", "--crc32", "--md5"},
                    {"rhash", "-c"},
                    "GOOD!",
                    "a.txt 723C5C10",
                    "a.txt 723C5C11"},
        WrittenList{"rhash_bsd_crc32", {"rhash", "--bsd", "--crc32"}, {"rhash", "-c"}, "GOOD!"},
        // The size is wrong, both digests still right.
        WrittenList{"hashdeep",
                    {"hashdeep", "-l", "-c", "md5,sha256"},
                    {"hashdeep", "-a", "-l", "-k"},
                    "GOOD!",
                    "\n14,",
                    "\n15,"},
        WrittenList{"hashdeep_sha1_tiger",
                    {"hashdeep", "-l", "-c", "sha1,tiger"},
                    {"hashdeep", "-a", "-l", "-k"},
                    "GOOD!"},
        WrittenList{"shasum", {"shasum"}, {"shasum", "-c"}, "GOOD!"},
        // a.txt's line ends are CR LF: its digest is of LF ends.
        WrittenList{"shasum_U", {"shasum", "-U"}, {"shasum", "-c"}, "GOOD!"},
        WrittenList{"shasum_256_U", {"shasum", "-a", "256", "-U"}, {"shasum", "-c"}, "GOOD!"},
        WrittenList{"shasum_bits",
                    {"shasum", "-0"},
                    {"shasum", "-c"},
                    "not checked: shasum's bits mode (^) is not supported"}),
    [](const auto& info) { return std::string(info.param.label); });

// Lists of several tools checked in one run are planned together: a file
// the plain and the universal-newline lines name is read once for each way.
TEST(OtherToolsGroup, EachLineReadAsItsToolReadsTheFile) {
  for (const char* tool : {"shasum", "rhash", "hashdeep"}) {
    if (!FindProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDir dir;
  MakeFile(dir / "a.txt", "hello\r\nworld\r\n");
  const std::vector<std::pair<std::string, std::vector<std::string>>> kLists = {
      {"plain.out", {"shasum", "a.txt"}},
      {"universal.out", {"shasum", "-U", "a.txt"}},
      {"columns.out", {"rhash", "--crc32", "--md5", "--sha256", "a.txt"}},
      {"deep.out", {"hashdeep", "-l", "a.txt"}},
  };
  std::vector<std::string> lists;
  for (const auto& [name, command] : kLists) {
    const RunResult made = RunProgram(*FindProgram(command.front()),
                                      {command.begin() + 1, command.end()}, {dir.path()});
    ASSERT_EQ(made.status, 0) << made.errors;
    WriteFile(dir / name, made.output);
    lists.push_back(name);
  }
  RunResult result = RunProgram(kSfvVerify, lists, {dir.path()});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("Checking file a.txt ... GOOD!\n"), std::string::npos);
  EXPECT_EQ(result.output.find("BAD"), std::string::npos) << result.output;
  MakeFile(dir / "a.txt", "hello\nworld\n");  // LF ends: only the universal line still holds
  result = RunProgram(kSfvVerify, lists, {dir.path()});
  EXPECT_EQ(result.status, 1);
  for (const std::string& name : lists) {
    const std::size_t at = result.output.find("Processing checksum file: " + name);
    ASSERT_NE(at, std::string::npos) << result.output;
    const std::string verdict = result.output.substr(result.output.find("a.txt ... ", at) + 10, 4);
    EXPECT_EQ(verdict, name == "universal.out" ? "GOOD" : "BAD!") << name;
  }
}

}  // namespace
}  // namespace zelvo::testing
