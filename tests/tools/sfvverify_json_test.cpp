// sfvverify --json: every line of standard output read back by a JSON parser,
// over a table of runs (good, bad, missing, not UTF-8, malformed lines,
// unlisted files, a run that stops), and the files that cannot be read.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

using nlohmann::json;

// Each line of `output` as JSON; a line that is none fails the test.
std::vector<json> Records(const std::string& output) {
  std::vector<json> records;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    try {
      records.push_back(json::parse(line));
    } catch (const json::parse_error& error) {
      // The failure does not stop the loop, so the rest of the output is still parsed. A rejected
      // line, an empty one included, leaves no record, so what is compared later comes out short
      // as well.
      ADD_FAILURE() << "not JSON: " << line << " (" << error.what() << ")";
    }
  }
  return records;
}

// Contents and their checksums: "a" and "b".
const std::string kCrcA = "E8B7BE43";
const std::string kCrcB = "71BEEFF9";
const std::string kSha256A = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";
const std::string kSha256B = "3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d";

json List(const std::string& path, const std::string& kind) {
  return {{"list", path}, {"kind", kind}};
}
// Without `actual` the key is left out, not set to null. The two differ when records are compared,
// so a missing or unreadable file must print no "actual" at all.
json Check(const std::string& algorithm, const std::string& expected,
           const std::optional<std::string>& actual) {
  json check{{"algorithm", algorithm}, {"expected", expected}};
  if (actual) check["actual"] = *actual;
  return check;
}
json File(const std::string& list, int line, const std::string& name, json checks,
          const std::string& verdict) {
  return {{"list", list},
          {"line", line},
          {"name", name},
          {"checks", std::move(checks)},
          {"verdict", verdict}};
}
json Message(const std::string& text) {
  return {{"message", text}};
}
// `files` leaves out lines that are no checksum line, and `unreadable` can count a list: the PAR2
// row expects files 0, unreadable 1, lists 1. With seven ints in a row a swap goes unnoticed by
// the compiler: (3, 1, 1, 1, 0, 0, 1) is three files, one each good, bad and missing, in one list.
json Summary(int files, int good, int bad, int missing, int not_checked, int unreadable,
             int lists) {
  return {{"summary",
           {{"files", files},
            {"good", good},
            {"bad", bad},
            {"missing", missing},
            {"not_checked", not_checked},
            {"unreadable", unreadable},
            {"lists", lists}}}};
}

// Puts a.bin and b.bin in `dir_` before each test. The table test makes the same two files again
// in a folder of its own for each row; the other tests add their lists to `dir_`.
class SfvVerifyJsonTest : public ToolTest {
 protected:
  SfvVerifyJsonTest() : ToolTest(kSfvVerify) {}
  void SetUp() override {
    MakeFile(dir_ / "a.bin", "a");
    MakeFile(dir_ / "b.bin", "b");
  }
};

// Each row adds its files through `make`, runs the tool with --json put before `args`, and expects
// exactly `records`, in this order, with nothing on standard error.
TEST_F(SfvVerifyJsonTest, EveryLineIsARecord) {
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::vector<std::string> args;
    std::vector<json> records;
    int status;
  };
  const std::string sha = "SHA256SUMS";
  const std::string odd_name = "n\xff.bin";      // not UTF-8
  // The A is written \x41 because a hex escape takes in all hex digits that follow: \xfeA would be
  // one escape. The expected names below split their literals before the A for the same reason.
  const std::string odd_list = "l\xfe\x41.sfv";  // nor this
  const std::vector<Row> rows = {
      {"good",
       [](const TempDir& d) { MakeFile(d / "r.sfv", "a.bin " + kCrcA + "\n"); },
       {"r.sfv"},
       {List("r.sfv", "sfv"), File("r.sfv", 1, "a.bin", {Check("crc32", kCrcA, kCrcA)}, "good"),
        Message("All tested files were good!"), Summary(1, 1, 0, 0, 0, 0, 1)},
       0},
      {"bad_and_missing",
       [&](const TempDir& d) {
         // b.bin is listed with the digest of "a", so it is bad and its record shows both digests;
         // gone is not made, so its record has no actual one.
         MakeFile(d / sha, kSha256A + "  a.bin\n" + kSha256A + "  b.bin\n" + kSha256B + "  gone\n");
       },
       {sha},
       {List(sha, "digest"), File(sha, 1, "a.bin", {Check("sha256", kSha256A, kSha256A)}, "good"),
        File(sha, 2, "b.bin", {Check("sha256", kSha256A, kSha256B)}, "bad"),
        File(sha, 3, "gone", {Check("sha256", kSha256B, std::nullopt)}, "missing"),
        Message("There were bad files!"), Summary(3, 1, 1, 1, 0, 0, 1)},
       1},
      {"ignore_missing",
       [&](const TempDir& d) { MakeFile(d / sha, kSha256B + "  gone\n" + kSha256A + "  a.bin\n"); },
       {"--ignore-missing", sha},
       {List(sha, "digest"), File(sha, 2, "a.bin", {Check("sha256", kSha256A, kSha256A)}, "good"),
        Message("All tested files were good!"), Summary(1, 1, 0, 0, 0, 0, 1)},
       0},
      {"malformed_and_not_supported",
       [&](const TempDir& d) {
         MakeFile(d / sha, "# made by hand\n" + kSha256A + "  a.bin\nthis is no checksum line\n" +
                               "BLAKE2s (b.bin) = " + std::string(64, '0') + "\n");
       },
       {sha},
       {List(sha, "digest"),
        File(sha, 2, "a.bin", {Check("sha256", kSha256A, kSha256A)}, "good"),
        {{"list", sha}, {"line", 3}, {"verdict", "not a checksum line"}},
        {{"list", sha},
         {"line", 4},
         {"name", "b.bin"},
         {"checks", json::array()},
         {"verdict", "not checked"},
         {"reason", "BLAKE2s is not supported"}},
        Message("Not every file could be checked!"),
        Summary(2, 1, 0, 0, 1, 0, 1)},
       1},
      {"names_not_utf8",
       [&](const TempDir& d) {
         // In the records the byte that is not UTF-8 is shown as EF BF BD, the replacement
         // character U+FFFD, and an extra key ending in "_base64" goes with the name.
         MakeFile(d / odd_name, "a");
         MakeFile(d / odd_list, odd_name + " " + kCrcA + "\n");
       },
       {odd_list},
       {{{"list",
          "l\xef\xbf\xbd"
          "A.sfv"},
         {"list_base64", "bP5BLnNmdg=="},
         {"kind", "sfv"}},
        {{"list",
          "l\xef\xbf\xbd"
          "A.sfv"},
         {"list_base64", "bP5BLnNmdg=="},
         {"line", 1},
         {"name", "n\xef\xbf\xbd.bin"},
         {"name_base64", "bv8uYmlu"},
         {"checks", {Check("crc32", kCrcA, kCrcA)}},
         {"verdict", "good"}},
        Message("All tested files were good!"),
        Summary(1, 1, 0, 0, 0, 0, 1)},
       0},
      {"unlisted",
       [](const TempDir& d) { MakeFile(d / "r.sfv", "a.bin " + kCrcA + "\n"); },
       {"-u", "r.sfv"},
       {List("r.sfv", "sfv"),
        File("r.sfv", 1, "a.bin", {Check("crc32", kCrcA, kCrcA)}, "good"),
        {{"unlisted", "b.bin"}},
        Message("All tested files were good!"),
        Summary(1, 1, 0, 0, 0, 0, 1)},
       0},
      {"nothing_matched",
       [](const TempDir&) {},
       {"*.sfv"},
       {Message("nothing to do."), Summary(0, 0, 0, 0, 0, 0, 0)},
       1},
      {"run_stopped_by_a_list",
       [](const TempDir& d) { MakeFile(d / "r.par2", std::string(300, 'x')); },
       {"r.par2"},
       {List("r.par2", "par2"),
        {{"list", "r.par2"}, {"message", "I/O error 22: not a PAR2 index: r.par2"}},
        Summary(0, 0, 0, 0, 0, 1, 1)},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new folder for each row: an r.sfv left over from an earlier one would match "*.sfv" in the
    // row that expects nothing to do.
    TempDir folder;
    MakeFile(folder / "a.bin", "a");
    MakeFile(folder / "b.bin", "b");
    row.make(folder);
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    RunOptions options;
    options.folder = folder.path();
    const RunResult result = Run(args, options);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.errors, "");
    const std::vector<json> records = Records(result.output);
    // Must stop the test on a mismatch, since the loop indexes `row.records` by the size of the
    // other vector.
    ASSERT_EQ(records.size(), row.records.size()) << result.output;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The order of keys is not compared, as json keeps them sorted; a missing key, an extra one
      // or a number printed as a string does fail.
      EXPECT_EQ(records[i], row.records[i]) << "record " << i;
    }
  }
}

TEST_F(SfvVerifyJsonTest, RefusedWithQuietOrStatus) {
  MakeFile(dir_ / "r.sfv", "a.bin " + kCrcA + "\n");
  for (const std::string other : {"-q", "--status"}) {
    const RunResult result = Run({"--json", other, "r.sfv"}, {});
    EXPECT_EQ(result.status, 1) << other;
    // The refusal is plain text on standard output with the usage after it, so it is searched for
    // and not passed to Records.
    EXPECT_NE(result.output.find("Option --json cannot be used with " + other + "\nUsage:"),
              std::string::npos)
        << result.output;
  }
}

// A listed file that cannot be read is a file record: a tree run goes on
// past it; a run of named lists ends there, its summary last.
TEST_F(SfvVerifyJsonTest, FileThatCannotBeRead) {
  TempDir bin;
  std::string why;
  // Root is not held back by mode 000, so the tool has to run as an ordinary user; where that
  // cannot be set up, the test is skipped with the reason in `why`.
  const std::optional<PlainUserRun> plain =
      RunAsPlainUser(kSfvVerify, dir_.path(), bin.path(), why);
  if (!plain) GTEST_SKIP() << why;
  MakeFile(dir_ / "secret.bin", "a");
  ASSERT_EQ(::chmod((dir_ / "secret.bin").c_str(), 0), 0);
  // The unreadable file is on the first line, so that a record for a.bin shows whether the run
  // went on.
  MakeFile(dir_ / "r.sfv", "secret.bin " + kCrcA + "\na.bin " + kCrcA + "\n");
  const json unreadable = {
      {"list", "r.sfv"},         {"line", 1},
      {"name", "secret.bin"},    {"checks", {Check("crc32", kCrcA, std::nullopt)}},
      {"verdict", "unreadable"}, {"reason", "I/O error 13: Permission denied: secret.bin"}};
  const json good = File("r.sfv", 2, "a.bin", {Check("crc32", kCrcA, kCrcA)}, "good");
  struct Case {
    std::vector<std::string> args;
    std::vector<json> records;  // the -r summary line's message left out: it holds times
  };
  const std::vector<Case> cases = {
      {{"--json", "r.sfv"}, {List("r.sfv", "sfv"), unreadable, Summary(1, 0, 0, 0, 0, 1, 1)}},
      {{"--json", "-r", "."},
       {List("r.sfv", "sfv"), unreadable, good, Message("Not every file could be checked!"),
        Summary(2, 1, 0, 0, 0, 1, 1)}},
  };
  for (const Case& c : cases) {
    const RunResult result = RunProgram(plain->program, c.args, plain->options);
    EXPECT_EQ(result.status, 1);
    std::vector<json> records = Records(result.output);
    // contains must come first: operator[] on a const json needs the key to be there.
    std::erase_if(records, [](const json& record) {
      return record.contains("message") &&
             record["message"].get<std::string>().starts_with("Checked ");
    });
    EXPECT_EQ(records, c.records) << result.output;
  }
}

}  // namespace
}  // namespace zelvo::testing
