// sfvverify on the download check as Linux users make it, side by side with
// the reference tools' -c on the same lists: one download of several a list
// names (with and without --ignore-missing), a list on standard input, a list
// kept apart from its files, and -r over the names releases give their lists.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

// A file's verdict, as both tools' lines give it.
using Verdicts = std::vector<std::pair<std::string, std::string>>;

// "Checking file NAME ... GOOD!" lines in their order, with the list
// heading each stands under.
std::vector<std::pair<std::string, Verdicts::value_type>> OursInOrder(const std::string& output) {
  std::vector<std::pair<std::string, Verdicts::value_type>> verdicts;
  std::string list;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::string heading = "Processing checksum file: ";
    if (line.starts_with(heading) && line.ends_with("...")) {
      list = line.substr(heading.size(), line.size() - heading.size() - 3);
      continue;
    }
    const std::string checking = "Checking file ";
    const std::size_t dots = line.rfind(" ... ");
    if (!line.starts_with(checking) || dots == std::string::npos) continue;
    std::string verdict = line.substr(dots + 5);
    if (verdict.ends_with('!')) verdict.pop_back();
    verdicts.push_back({list, {line.substr(checking.size(), dots - checking.size()), verdict}});
  }
  return verdicts;
}

Verdicts Ours(const std::string& output) {
  Verdicts all;
  for (auto& [list, verdict] : OursInOrder(output)) all.push_back(verdict);
  return all;
}

std::map<std::string, Verdicts> OursByList(const std::string& output) {
  std::map<std::string, Verdicts> lists;
  for (auto& [list, verdict] : OursInOrder(output)) lists[list].push_back(verdict);
  return lists;
}

// The lines of sha256sum -c and b3sum -c ("NAME: OK", "NAME: FAILED", "NAME:
// FAILED open or read") and of rhash -c ("NAME   OK", "NAME   No such file
// ..."), in our words.
Verdicts Reference(const std::string& output) {
  Verdicts verdicts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("--") || line.starts_with("Errors") || line.starts_with("Everything")) {
      continue;
    }
    std::size_t end = line.find(": ");
    std::string rest;
    if (end != std::string::npos) {
      rest = line.substr(end + 2);
    } else if ((end = line.find("  ")) != std::string::npos) {  // rhash
      rest = line.substr(line.find_first_not_of(' ', end));
    } else {
      continue;
    }
    const std::string name = line.substr(0, end);
    const bool missing = rest.starts_with("FAILED open") || rest.find("No such file") != rest.npos;
    verdicts.emplace_back(name, missing                  ? "MISSING"
                                : rest.starts_with("OK") ? "GOOD"
                                : rest.starts_with("FAILED") || rest.starts_with("ERR")
                                    ? "BAD"
                                    : "?" + rest);
  }
  return verdicts;
}

class SfvVerifyDownloadTest : public ::testing::Test {
 protected:
  void Folder(const std::string& name) { ASSERT_EQ(::mkdir((dir_ / name).c_str(), 0755), 0); }
  // What `tool` (a name on $PATH) writes for `args` in `folder`, put in `list`.
  bool ListBy(const std::string& tool, const std::vector<std::string>& args,
              const std::string& folder, const std::string& list) {
    const std::optional<std::string> path = FindProgram(tool);
    if (!path) return false;
    const RunResult made = RunProgram(*path, args, {dir_ / folder});
    EXPECT_EQ(made.status, 0) << tool << "\n" << made.errors;
    MakeFile(dir_ / list, made.output);
    return true;
  }
  // `program` with `args` in `folder`; with `input`, that file is piped to
  // its standard input.
  RunResult Run(const std::string& program, std::vector<std::string> args,
                const std::string& folder, const std::string& input = {}) {
    if (input.empty()) return RunProgram(program, args, {dir_ / folder});
    args.insert(args.begin(), {"-c", "cat -- \"$0\" | \"$@\"", dir_ / input, program});
    return RunProgram("/bin/sh", args, {dir_ / folder});
  }
  void Remove(const std::string& name) { ASSERT_EQ(::unlink((dir_ / name).c_str()), 0); }

  TempDir dir_;
};

TEST_F(SfvVerifyDownloadTest, SameVerdictsAsSha256sumCheck) {
  for (const char* folder : {"rel", "none", "dl", "lists", "sub"}) Folder(folder);
  MakeFile(dir_ / "rel/one.iso", "the image downloaded\n");
  MakeFile(dir_ / "rel/two.iso", "the image not downloaded\n");
  ASSERT_TRUE(ListBy("sha256sum", {"one.iso", "two.iso"}, "rel", "rel/SHA256SUMS"));
  Remove("rel/two.iso");
  MakeFile(dir_ / "none/SHA256SUMS", ReadFile(dir_ / "rel/SHA256SUMS"));
  MakeFile(dir_ / "dl/x.iso", "kept apart from its list\n");
  ASSERT_TRUE(ListBy("sha256sum", {"x.iso"}, "dl", "lists/dl.sha256"));
  MakeFile(dir_ / "dl/y.iso", "changed after the list was made\n");
  ASSERT_TRUE(ListBy("sha256sum", {"y.iso"}, "dl", "lists/bad.sha256"));
  MakeFile(dir_ / "dl/y.iso", "changed\n");
  MakeFile(dir_ / "sub/a", "named from the folder above\n");
  ASSERT_TRUE(ListBy("sha256sum", {"sub/a"}, "", "sub/l.sha256"));

  struct Row {
    std::string what;
    std::string folder;             // where both run
    std::vector<std::string> args;  // after "sha256sum -c" and "sfvverify"
    std::string input;              // piped to standard input
    Verdicts verdicts;
  };
  const std::vector<Row> rows = {
      {"one of two downloaded",
       "rel",
       {"SHA256SUMS"},
       "",
       {{"one.iso", "GOOD"}, {"two.iso", "MISSING"}}},
      {"--ignore-missing", "rel", {"--ignore-missing", "SHA256SUMS"}, "", {{"one.iso", "GOOD"}}},
      {"--ignore-missing, none downloaded", "none", {"--ignore-missing", "SHA256SUMS"}, "", {}},
      {"on standard input",
       "rel",
       {"-"},
       "rel/SHA256SUMS",
       {{"one.iso", "GOOD"}, {"two.iso", "MISSING"}}},
      {"on standard input, --ignore-missing",
       "rel",
       {"--ignore-missing", "-"},
       "rel/SHA256SUMS",
       {{"one.iso", "GOOD"}}},
      {"in another folder", "dl", {"../lists/dl.sha256"}, "", {{"x.iso", "GOOD"}}},
      {"in another folder, changed", "dl", {"../lists/bad.sha256"}, "", {{"y.iso", "BAD"}}},
      {"two lists in another folder, read as one group",
       "dl",
       {"../lists/dl.sha256", "../lists/bad.sha256"},
       "",
       {{"x.iso", "GOOD"}, {"y.iso", "BAD"}}},
      {"names from the current folder", "", {"sub/l.sha256"}, "", {{"sub/a", "GOOD"}}},
  };
  const std::optional<std::string> sha256sum = FindProgram("sha256sum");
  ASSERT_TRUE(sha256sum);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> check = row.args;
    check.insert(check.begin(), "-c");
    const RunResult reference = Run(*sha256sum, check, row.folder, row.input);
    const RunResult ours = Run(SFVVERIFY_PATH, row.args, row.folder, row.input);
    EXPECT_EQ(Reference(reference.output), row.verdicts) << reference.output;
    EXPECT_EQ(Ours(ours.output), row.verdicts) << ours.output;
    EXPECT_EQ(ours.status, reference.status) << ours.output;
    EXPECT_EQ(ours.errors, "");
    if (row.verdicts.empty()) {
      EXPECT_TRUE(ours.output.ends_with("\nnothing to do.\n")) << ours.output;
    }
    if (!row.input.empty()) {  // standard input is named as given
      EXPECT_NE(ours.output.find("Processing checksum file: -...\n"), ours.output.npos);
    }
  }
}

// The quiet form names a missing file as before, found or not; an SFV line
// still says BAD! for one (SFV checkers always have), and -e is no list:
// --ignore-missing changes neither.
TEST_F(SfvVerifyDownloadTest, QuietAndSfvLines) {
  MakeFile(dir_ / "one.iso", "the image downloaded\n");
  MakeFile(dir_ / "two.iso", "gone\n");
  ASSERT_TRUE(ListBy("sha256sum", {"one.iso", "two.iso"}, "", "SHA256SUMS"));
  Remove("two.iso");
  MakeFile(dir_ / "rel.sfv", "one.iso 00000000\ntwo.iso 00000000\n");

  RunResult result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "SHA256SUMS"});
  EXPECT_EQ(result.output, "MISSING: two.iso\nThere were bad files!\n");
  result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "--ignore-missing", "SHA256SUMS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  result = VerifyAlsoOnFourThreads(dir_.path(), {"rel.sfv"});
  EXPECT_EQ(Ours(result.output), (Verdicts{{"one.iso", "BAD"}, {"two.iso", "BAD"}}));
  result = VerifyAlsoOnFourThreads(dir_.path(), {"--ignore-missing", "rel.sfv"});
  EXPECT_EQ(Ours(result.output), (Verdicts{{"one.iso", "BAD"}}));
  // Both kinds read as one group.
  result = VerifyAlsoOnFourThreads(dir_.path(), {"--ignore-missing", "SHA256SUMS", "rel.sfv"});
  EXPECT_EQ(Ours(result.output), (Verdicts{{"one.iso", "GOOD"}, {"one.iso", "BAD"}}));
  result = VerifyAlsoOnFourThreads(dir_.path(), {"SHA256SUMS", "rel.sfv"});
  EXPECT_EQ(
      Ours(result.output),
      (Verdicts{
          {"one.iso", "GOOD"}, {"two.iso", "MISSING"}, {"one.iso", "BAD"}, {"two.iso", "BAD"}}));
  // An SFV's names are looked up beside it only.
  ASSERT_EQ(::mkdir((dir_ / "up").c_str(), 0755), 0);
  MakeFile(dir_ / "up/rel.sfv", "one.iso 00000000\n");
  result = VerifyAlsoOnFourThreads(dir_.path(), {"up/rel.sfv"});
  EXPECT_EQ(Ours(result.output), (Verdicts{{"one.iso", "BAD"}}));
  result = VerifyAlsoOnFourThreads(dir_.path(), {"--ignore-missing", "up/rel.sfv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with("\nnothing to do.\n")) << result.output;
}

// -u: a list under a release's name counts as a list, its names read by its
// lines, whichever list of the folder is checked.
TEST_F(SfvVerifyDownloadTest, UnlistedReadsReleaseLists) {
  MakeFile(dir_ / "a.iso", "listed by CHECKSUM\n");
  MakeFile(dir_ / "b.iso", "listed by b.sha256\n");
  MakeFile(dir_ / "c.iso", "listed by none\n");
  ASSERT_TRUE(ListBy("sha256sum", {"--tag", "a.iso"}, "", "CHECKSUM"));
  ASSERT_TRUE(ListBy("sha256sum", {"b.iso"}, "", "b.sha256"));
  const RunResult result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "-u", "b.sha256"});
  EXPECT_EQ(result.output, "UNLISTED: c.iso\nAll tested files were good!\n");
}

// -r finds each list by the name releases give it, and checks it against its
// own folder as the reference tool does in that folder.
TEST_F(SfvVerifyDownloadTest, TreeFindsReleaseListNames) {
  struct Row {
    std::string list;  // in a folder of the same name
    std::string tool;
    std::vector<std::string> options;
  };
  const std::vector<Row> rows = {
      {"CHECKSUM", "sha256sum", {"--tag"}},
      {"Fedora-Server-39-x86_64-CHECKSUM", "sha256sum", {"--tag"}},
      {"CHECKSUM.txt", "sha256sum", {}},
      {"install-amd64.DIGESTS", "sha512sum", {}},
      {"SHA256SUMS", "sha256sum", {}},
      {"SHA256SUMS.txt", "sha256sum", {}},
      {"B3SUMS", "b3sum", {}},
      {"release.b3", "b3sum", {}},
      {"SHA3-256SUMS", "rhash", {"--sha3-256"}},
      {"release.sha3-512", "rhash", {"--sha3-512"}},
      {"SHA256", "sha256sum", {"--tag"}},  // OpenBSD
  };
  Folder("tree");
  std::map<std::string, Verdicts> expected;
  for (const Row& row : rows) {
    const std::string folder = "tree/" + row.list;
    Folder(folder);
    MakeFile(dir_ / folder + "/here.iso", "downloaded\n");
    MakeFile(dir_ / folder + "/gone.iso", "not downloaded\n");
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"here.iso", "gone.iso"});
    if (!ListBy(row.tool, args, folder, folder + "/" + row.list)) {
      std::cout << "skipped: " << row.tool << " is not installed\n";
      ASSERT_EQ(::unlink((dir_ / folder + "/here.iso").c_str()), 0);
      continue;
    }
    Remove(folder + "/gone.iso");
    const RunResult reference =
        RunProgram(*FindProgram(row.tool), {"-c", row.list}, {dir_ / folder});
    EXPECT_EQ(reference.status, 1) << row.list;
    expected[row.list + "/" + row.list] = Reference(reference.output);
    EXPECT_EQ(expected[row.list + "/" + row.list],
              (Verdicts{{"here.iso", "GOOD"}, {"gone.iso", "MISSING"}}))
        << row.list << "\n"
        << reference.output;
  }
  // Not lists: another letter case, a signature, a SHA256 of text.
  Folder("tree/other");
  MakeFile(dir_ / "tree/other/here.iso", "downloaded\n");
  ASSERT_TRUE(ListBy("sha256sum", {"here.iso"}, "tree/other", "tree/other/checksum"));
  MakeFile(dir_ / "tree/other/CHECKSUM.asc", ReadFile(dir_ / "tree/other/checksum"));
  MakeFile(dir_ / "tree/other/SHA256", "The SHA-256 of each image is on the web page.\n");

  const RunResult ours = VerifyAlsoOnFourThreads(dir_.path(), {"-r", "tree"});
  EXPECT_EQ(ours.status, 1);
  EXPECT_EQ(OursByList(ours.output), expected) << ours.output;
  EXPECT_EQ(ours.output.find("other/"), ours.output.npos) << ours.output;
  // Every file is counted once, the missing ones as missing.
  EXPECT_NE(ours.output.find(std::to_string(expected.size()) + " good, 0 bad, " +
                             std::to_string(expected.size()) + " missing"),
            ours.output.npos)
      << ours.output;
}

}  // namespace
}  // namespace zelvo::testing
