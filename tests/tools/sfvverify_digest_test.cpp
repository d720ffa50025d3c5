// sfvverify on digest files: what md5sum, sha256sum, b2sum, xxhsum, b3sum,
// rhash and shasum write,
// Windows-made lists, lines of algorithms that cannot be computed, one read of
// a file several lists name, -u and -r. Every run is also made on four
// threads and must print the same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "console.h"
#include "tool_test_support.h"
#include "zelvo/crc32.h"

namespace zelvo::testing {
namespace {

const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";
const std::string kAllGood = "All tested files were good!\n";
const std::string kBadFiles = "There were bad files!\n";
const std::string kNotEvery = "Not every file could be checked!\n";

std::string Heading(const std::string& list) {
  return "Processing checksum file: " + list + "...\n";
}
std::string Checked(const std::string& name, bool good) {
  return "Checking file " + console::Printable(name) + " ... " + (good ? "GOOD!\n" : "BAD!\n");
}
// A file a digest list names that does not exist.
std::string Missing(const std::string& name) {
  return "Checking file " + console::Printable(name) + " ... MISSING!\n";
}

class SfvVerifyDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
    for (const std::string& name : kFiles) MakeFile(dir_ / name, Contents(name));
  }
  static std::string Contents(const std::string& name) { return "contents of " + name + "\n"; }
  // The CRC an SFV line records for the file `name` holds.
  static std::string CrcOf(const std::string& name) {
    const std::string bytes = Contents(name);
    char text[9];
    std::snprintf(text, sizeof text, "%08X",
                  Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size()) ^ 0xFFFFFFFFu);
    return text;
  }
  void Folder(const std::string& name) { ASSERT_EQ(::mkdir((dir_ / name).c_str(), 0755), 0); }

  // Runs sfvverify in the test folder, once as asked and once on four threads.
  RunResult Verify(const std::vector<std::string>& args) {
    return VerifyAlsoOnFourThreads(dir_.path(), args);
  }
  // What a reference tool prints for `args` in the test folder; none where it is not installed.
  std::optional<std::string> Reference(const std::string& tool,
                                       const std::vector<std::string>& args) {
    const std::optional<std::string> path = FindProgram(tool);
    if (!path) return std::nullopt;
    const RunResult result = RunProgram(*path, args, {dir_.path()});
    EXPECT_EQ(result.status, 0) << tool << "\n" << result.errors;
    return result.output;
  }

  const std::vector<std::string> kFiles = {"a.txt", "b c.txt", "sub/d.bin"};
  TempDir dir_;
};

// Every form the reference tools write, each good, then with one file changed
// and one gone.
TEST_F(SfvVerifyDigestTest, ListsTheReferenceToolsWrite) {
  struct Row {
    std::string tool;
    std::vector<std::string> options;
    std::string list;  // its name decides the algorithm, or its first line does
  };
  const std::vector<Row> rows = {
      {"md5sum", {}, "rel.md5"},
      {"md5sum", {"-b"}, "MD5SUMS"},
      {"md5sum", {"--tag"}, "md5.txt"},
      {"sha1sum", {}, "SHA1SUMS.txt"},
      {"sha1sum", {"--tag"}, "rel.sha1"},
      {"sha256sum", {}, "SHA256SUMS"},
      {"sha256sum", {"-b"}, "rel.sha256"},
      {"sha256sum", {"--tag"}, "sums"},
      {"sha512sum", {}, "rel.sha512"},
      {"sha512sum", {"--tag"}, "SHA512SUMS"},
      {"b2sum", {}, "B2SUMS"},
      {"b2sum", {"--tag"}, "rel.b2"},
      {"xxhsum", {"-H0"}, "rel.xxh32"},
      {"xxhsum", {"-H1"}, "rel.xxh64"},
      {"xxhsum", {"-H2"}, "rel.xxh128"},
      {"xxhsum", {"-H3"}, "rel.xxh3"},
      {"xxhsum", {"-H3"}, "xxh3-list"},
      {"xxhsum", {"-H0", "--tag"}, "xxh32.txt"},
      {"xxhsum", {"-H1", "--tag"}, "xxh64-list"},
      {"xxhsum", {"-H2", "--tag"}, "xxh128.txt"},
      // Only a list's name or a tag says these: 64 digits elsewhere are SHA-256.
      {"b3sum", {}, "B3SUMS"},
      {"b3sum", {}, "rel.b3"},
      {"b3sum", {}, "rel.blake3"},
      {"rhash", {"--sha3-224"}, "rel.sha3-224"},
      {"rhash", {"--sha3-256"}, "rel.sha3-256"},
      {"rhash", {"--sha3-256", "--bsd"}, "sha3.txt"},
      {"rhash", {"--sha3-384", "--bsd"}, "rel.sha3-384"},
      {"rhash", {"--sha3-512"}, "rel.sha3-512"},
      {"shasum", {"-a", "512224"}, "rel.sha512-224"},
      {"shasum", {"-a", "512256"}, "rel.sha512-256"},
      {"shasum", {"-a", "512256", "--tag"}, "sha512-256.txt"},
      {"b2sum", {"-l", "256"}, "B2SUMS"},
      {"b2sum", {"-l", "8"}, "rel.b2"},
      {"b2sum", {"-l", "256", "--tag"}, "blake2b-256.txt"},
  };
  for (const Row& row : rows) {
    std::string options;
    for (const std::string& option : row.options) options += " " + option;
    SCOPED_TRACE(row.tool + options + " > " + row.list);
    std::vector<std::string> args = row.options;
    args.insert(args.end(), kFiles.begin(), kFiles.end());
    const std::optional<std::string> list = Reference(row.tool, args);
    if (!list) {
      std::cout << "skipped: " << row.tool << " is not installed\n";
      continue;
    }
    MakeFile(dir_ / row.list, *list);
    RunResult result = Verify({row.list});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kTitle + Heading(row.list) + Checked("a.txt", true) +
                                 Checked("b c.txt", true) + Checked("sub/d.bin", true) + kAllGood);

    MakeFile(dir_ / "b c.txt", "changed\n");
    ASSERT_EQ(::unlink((dir_ / "sub/d.bin").c_str()), 0);
    result = Verify({row.list});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, kTitle + Heading(row.list) + Checked("a.txt", true) +
                                 Checked("b c.txt", false) + Missing("sub/d.bin") + kBadFiles);
    result = Verify({"-q", row.list});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "BAD: b c.txt\nMISSING: sub/d.bin\n" + kBadFiles);
    for (const std::string& name : kFiles) MakeFile(dir_ / name, Contents(name));
    ::unlink((dir_ / row.list).c_str());
  }
}

// Names with leading and trailing blanks, a backslash, a line feed, UTF-8 and
// invalid UTF-8, as coreutils writes them (escaped where it must).
TEST_F(SfvVerifyDigestTest, NamesOfEveryKind) {
  const std::vector<std::string> names = {" lead",     "trail ",       "back\\slash",
                                          "new\nline", "\xC3\xBC.bin", "\xFF.bin"};
  for (const std::string& name : names) MakeFile(dir_ / name, Contents(name));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--tag"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), names.begin(), names.end());
    const std::optional<std::string> list = Reference("sha256sum", args);
    if (!list) GTEST_SKIP() << "sha256sum is not installed";
    MakeFile(dir_ / "names.sha256", *list);
    std::string expected = kTitle + Heading("names.sha256");
    for (const std::string& name : names) expected += Checked(name, true);
    const RunResult result = Verify({"names.sha256"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, expected + kAllGood);
  }
}

// A list whose name says nothing and whose 32-digit digests fit MD5 and
// XXH128 alike: the algorithm that matched first is the likeliest for the
// rest, and a line it does not fit is tried under the other before it is BAD.
TEST_F(SfvVerifyDigestTest, AmbiguousDigestsAreTriedUnderEachCandidate) {
  const std::optional<std::string> md5 = Reference("md5sum", {"a.txt", "b c.txt"});
  const std::optional<std::string> xxh = Reference("xxhsum", {"-H2", "a.txt", "b c.txt"});
  if (!md5 || !xxh) GTEST_SKIP() << "needs md5sum and xxhsum";
  const std::string xxh_b = xxh->substr(xxh->find('\n') + 1);
  struct Case {
    std::string list;
    std::string verdicts;
  };
  const std::vector<Case> cases = {
      {*md5, Checked("a.txt", true) + Checked("b c.txt", true) + kAllGood},
      {*xxh, Checked("a.txt", true) + Checked("b c.txt", true) + kAllGood},
      // MD5 matched first: the XXH128 line after it is good all the same.
      {md5->substr(0, md5->find('\n') + 1) + xxh_b,
       Checked("a.txt", true) + Checked("b c.txt", true) + kAllGood},
      // A digest neither gives is BAD.
      {md5->substr(0, md5->find('\n') + 1) + std::string(32, '0') + "  b c.txt\n",
       Checked("a.txt", true) + Checked("b c.txt", false) + kBadFiles},
  };
  for (const Case& c : cases) {
    MakeFile(dir_ / "list", c.list);
    const RunResult result = Verify({"list"});
    EXPECT_EQ(result.output, kTitle + Heading("list") + c.verdicts) << c.list;
  }
}

// Lines of algorithms this suite cannot compute are reported, never good or bad.
TEST_F(SfvVerifyDigestTest, LinesOfAlgorithmsNotSupported) {
  const std::optional<std::string> tagged = Reference("sha256sum", {"--tag", "b c.txt"});
  if (!tagged) GTEST_SKIP() << "sha256sum is not installed";
  const std::string zeros(64, '0');
  MakeFile(dir_ / "mixed.txt",
           "BLAKE2s-256 (a.txt) = " + zeros + "\nGOST12-256 (sub/d.bin) = " + zeros +
               "\nTTH (gone) = LWPNACQDBZRYXW3VHJVCJ64QBZNGHOHHHZWCLNQ\n" + *tagged);
  MakeFile(dir_ / "bad.sha256", zeros + "  a.txt\n");
  const std::string lines =
      "Checking file a.txt ... not checked: BLAKE2s-256 is not supported\n"
      "Checking file sub/d.bin ... not checked: GOST12-256 is not supported\n"
      "Checking file gone ... not checked: TTH is not supported\n" +
      Checked("b c.txt", true);
  const std::string quiet =
      "NOT CHECKED: a.txt (BLAKE2s-256 is not supported)\n"
      "NOT CHECKED: sub/d.bin (GOST12-256 is not supported)\n"
      "NOT CHECKED: gone (TTH is not supported)\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"mixed.txt"}, kTitle + Heading("mixed.txt") + lines + kNotEvery},
      {{"-q", "mixed.txt"}, quiet + kNotEvery},
      {{"mixed.txt", "bad.sha256"},
       kTitle + Heading("mixed.txt") + lines + Heading("bad.sha256") + Checked("a.txt", false) +
           kBadFiles},
      {{"-q", "mixed.txt", "bad.sha256"}, quiet + "BAD: a.txt\n" + kBadFiles},
  };
  for (const Case& c : cases) {
    const RunResult result = Verify(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output) << c.args.back();
  }
}

// b3sum's untagged lines are BLAKE3 in a list named for it, and a SHA-256
// list's lines stay SHA-256: the same 64 digits, told apart by the name.
TEST_F(SfvVerifyDigestTest, ListNameSettlesSixtyFourDigits) {
  const std::optional<std::string> b3 = Reference("b3sum", {"a.txt"});
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt"});
  if (!b3 || !sha) GTEST_SKIP() << "needs b3sum and sha256sum";
  for (const auto& [list, lines, good] :
       {std::tuple{"B3SUMS", *b3, true}, std::tuple{"B3SUMS.txt", *sha, false},
        std::tuple{"list.sha256", *sha, true}, std::tuple{"list.sha256", *b3, false},
        std::tuple{"list.sha3-256", *sha, false}, std::tuple{"list.sha512-256", *b3, false}}) {
    MakeFile(dir_ / list, lines);
    const RunResult result = Verify({list});
    EXPECT_EQ(result.output,
              kTitle + Heading(list) + Checked("a.txt", good) + (good ? kAllGood : kBadFiles))
        << list;
    ::unlink((dir_ / list).c_str());
  }
}

// What Windows tools write: a byte-order mark, CR LF, '*', upper-case digits,
// '\' between folders, a name in another letter case; also as UTF-16.
TEST_F(SfvVerifyDigestTest, ListsMadeOnWindows) {
  const std::optional<std::string> md5 = Reference("md5sum", {"a.txt", "sub/d.bin"});
  if (!md5) GTEST_SKIP() << "md5sum is not installed";
  std::string upper = md5->substr(0, 32) + md5->substr(md5->find('\n') + 1, 32);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string text = "; made by a Windows tool\r\n" + upper.substr(0, 32) + " *A.TXT\r\n" +
                           upper.substr(32) + " *sub\\d.bin\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) utf16 += std::string{c, '\0'};
  const std::string expected =
      Checked("A.TXT", true) + "Checking file sub\\d.bin ... GOOD!\n" + kAllGood;
  for (const std::string& bytes : {"\xEF\xBB\xBF" + text, utf16}) {
    MakeFile(dir_ / "release.md5", bytes);
    const RunResult result = Verify({"release.md5"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kTitle + Heading("release.md5") + expected);
  }
  // Never rewritten, unlike an SFV's bare line feeds in the desktop program.
  EXPECT_EQ(ReadFile(dir_ / "release.md5"), utf16);
}

// A file several lists of a run name is read once, with every digest they
// need and its CRC; a run of SFV files alone reads each line's file as before.
TEST_F(SfvVerifyDigestTest, FileSeveralListsNameIsReadOnce) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt", "b c.txt"});
  const std::optional<std::string> md5 = Reference("md5sum", {"a.txt"});
  if (!sha || !md5) GTEST_SKIP() << "needs sha256sum and md5sum";
  Folder("tree");
  MakeFile(dir_ / "tree/a.txt", Contents("a.txt"));
  MakeFile(dir_ / "tree/b.sha256", sha->substr(0, sha->find('\n') + 1));
  MakeFile(dir_ / "tree/c.md5", *md5);
  MakeFile(dir_ / "tree/a.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");
  MakeFile(dir_ / "SHA256SUMS", *sha);
  MakeFile(dir_ / "rel.md5", *md5);
  MakeFile(dir_ / "twice.sfv", "a.txt " + CrcOf("a.txt") + "\r\n./a.txt 00000000\r\n");
  MakeFile(dir_ / "once.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");

  struct Case {
    std::vector<std::string> args;
    int opens;
  };
  const std::vector<Case> cases = {
      {{"SHA256SUMS", "rel.md5", "twice.sfv", "once.sfv"}, 1},
      {{"-j", "4", "rel.md5", "twice.sfv", "SHA256SUMS"}, 1},
      {{"-r", "tree"}, 1},  // one folder's lists
      {{"twice.sfv", "once.sfv"}, 3},
  };
  for (const Case& c : cases) {
    const std::optional<int> opens = OpensOf(dir_.path(), "a.txt", c.args);
    if (!opens) GTEST_SKIP() << "strace is missing or cannot trace here";
    EXPECT_EQ(*opens, c.opens) << c.args.back();
  }
  // What the shared read gives each line.
  const RunResult result = Verify({"rel.md5", "twice.sfv", "SHA256SUMS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, kTitle + Heading("rel.md5") + Checked("a.txt", true) +
                               "Processing SFV: twice.sfv...\n" + Checked("a.txt", true) +
                               Checked("./a.txt", false) + Heading("SHA256SUMS") +
                               Checked("a.txt", true) + Checked("b c.txt", true) + kBadFiles);
}

// -u takes the names of the lists the run has read from that read: adding
// it opens no list once more, alone or in a folder's planned group.
TEST_F(SfvVerifyDigestTest, UnlistedReadsNoListAgain) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt"});
  if (!sha) GTEST_SKIP() << "needs sha256sum";
  Folder("tree");
  MakeFile(dir_ / "tree/a.txt", Contents("a.txt"));
  MakeFile(dir_ / "tree/extra.txt", "");
  MakeFile(dir_ / "tree/SHA256SUMS", *sha);
  MakeFile(dir_ / "tree/a.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");
  struct Case {
    std::vector<std::string> args;  // without -u
    std::string list;
  };
  const std::vector<Case> cases = {
      {{"tree/a.sfv"}, "a.sfv"},
      {{"tree/SHA256SUMS"}, "SHA256SUMS"},
      {{"-r", "tree"}, "a.sfv"},
      {{"-r", "tree"}, "SHA256SUMS"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> with_u = c.args;
    with_u.insert(with_u.begin(), "-u");
    const std::optional<int> opens = OpensOf(dir_.path(), c.list, c.args);
    if (!opens) GTEST_SKIP() << "strace is missing or cannot trace here";
    EXPECT_EQ(OpensOf(dir_.path(), c.list, with_u), opens) << c.args.back() << " " << c.list;
  }
  // Nor is a file the checked list names looked up or opened again: the
  // folder's listing looks at it once more, and that is all.
  for (const std::string folder : {"sfv", "sha"}) {
    Folder(folder);
    MakeFile(dir_ / (folder + "/a.txt"), Contents("a.txt"));
    MakeFile(dir_ / (folder + "/extra.txt"), "");
  }
  MakeFile(dir_ / "sfv/a.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");
  MakeFile(dir_ / "sha/SHA256SUMS", *sha);
  const auto calls_on = [&](const std::vector<std::string>& args) {
    return CallsNaming(dir_.path(), kLookUpCalls, "a.txt", args).value_or(-1);
  };
  for (const std::string list : {"sfv/a.sfv", "sha/SHA256SUMS"}) {
    EXPECT_EQ(calls_on({"-u", list}), calls_on({list}) + 1) << list;
  }
  const RunResult result = Verify({"-ru", "tree"});
  EXPECT_NE(result.output.find("UNLISTED: tree/extra.txt\n"), std::string::npos) << result.output;
}

// The check looks each line's name up once: with --ignore-missing too, and
// in a folder's planned group, where the planner has looked it up before.
TEST_F(SfvVerifyDigestTest, EachLineLooksItsNameUpOnce) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt"});
  if (!sha) GTEST_SKIP() << "needs sha256sum";
  Folder("tree");
  MakeFile(dir_ / "tree/a.txt", Contents("a.txt"));
  MakeFile(dir_ / "tree/b.txt", Contents("b.txt"));
  MakeFile(dir_ / "tree/SHA256SUMS", *sha);
  MakeFile(dir_ / "tree/a.sfv",
           "a.txt " + CrcOf("a.txt") + "\r\nb.txt " + CrcOf("b.txt") + "\r\ngone 00000000\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string name;
    int calls;  // looked up and opened
  };
  const std::vector<Case> cases = {
      {{"tree/a.sfv"}, "b.txt", 2},
      {{"--ignore-missing", "tree/a.sfv"}, "b.txt", 2},
      {{"-r", "tree"}, "b.txt", 3},  // the planner's look too
  };
  for (const Case& c : cases) {
    const std::optional<int> calls = CallsNaming(dir_.path(), kLookUpCalls, c.name, c.args);
    if (!calls) GTEST_SKIP() << "strace is missing or cannot trace here";
    EXPECT_EQ(*calls, c.calls) << c.args.front() << " " << c.name;
  }
}

// A tree run never changes its working folder: each list, the files it
// names and (-e) the files checked by their names are opened relative to the
// descriptor of their folder, so the path opened is the bare name.
TEST_F(SfvVerifyDigestTest, TreeRunsOpenFilesWithinTheirFolders) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt"});
  if (!sha) GTEST_SKIP() << "needs sha256sum";
  Folder("tree");
  Folder("tree/one");
  Folder("tree/one/two");
  MakeFile(dir_ / "tree/one/two/a.txt", Contents("a.txt"));
  MakeFile(dir_ / "tree/one/two/SHA256SUMS", *sha);
  MakeFile(dir_ / "tree/one/two/a.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");
  MakeFile(dir_ / "tree/one/two/x.sfv", "a.txt " + CrcOf("a.txt") + "\r\n");
  const std::string crc_named = "b [" + CrcOf("a.txt") + "].txt";
  MakeFile(dir_ / ("tree/one/" + crc_named), Contents("a.txt"));
  struct Case {
    std::vector<std::string> args;
    std::string opened;  // a file the run must open by its bare name
  };
  const std::vector<Case> cases = {
      {{"-r", "tree"}, "a.txt"},
      {{"-ru", "tree"}, "a.txt"},
      {{"-r", "-j", "4", "tree"}, "SHA256SUMS"},
      {{"-re", "tree"}, crc_named},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> calls =
        TracedCalls(dir_.path(), "chdir,fchdir,openat", c.args);
    if (!calls) GTEST_SKIP() << "strace is missing or cannot trace here";
    EXPECT_EQ(calls->find("chdir("), std::string::npos) << c.args[0] << "\n" << *calls;
    EXPECT_NE(calls->find(", \"" + c.opened + "\", O_RDONLY"), std::string::npos)
        << c.args[0] << "\n"
        << *calls;
    EXPECT_EQ(calls->find("\"tree/one/two/a.txt\""), std::string::npos) << *calls;
  }
}

// -u: the names digest files list count as listed, and digest files are
// never unlisted themselves, as SFV files are not.
TEST_F(SfvVerifyDigestTest, UnlistedBesideDigestFiles) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt"});
  const std::optional<std::string> md5 = Reference("md5sum", {"b c.txt"});
  if (!sha || !md5) GTEST_SKIP() << "needs sha256sum and md5sum";
  MakeFile(dir_ / "SHA256SUMS", *sha);
  MakeFile(dir_ / "other.md5", *md5 + "BLAKE3 (w) = " + std::string(64, '0') + "\n");
  for (const std::string name : {"w", "extra.txt", "B2SUMS.txt", "notes.SHA1", "x.xxh3"}) {
    MakeFile(dir_ / name, "");
  }
  MakeFile(dir_ / "sub/s.sfv", "d.bin 00000000\r\n");
  RunResult result = Verify({"-u", "SHA256SUMS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kTitle + Heading("SHA256SUMS") + Checked("a.txt", true) +
                               "UNLISTED: extra.txt\n" + kAllGood);
  result = Verify({"-qu", "SHA256SUMS"});
  EXPECT_EQ(result.output, "UNLISTED: extra.txt\n" + kAllGood);
  // A digest file known by its first line counts as a list when it is the one checked.
  MakeFile(dir_ / "sums.txt", *sha);
  ASSERT_EQ(::unlink((dir_ / "SHA256SUMS").c_str()), 0);
  result = Verify({"-u", "sums.txt"});
  EXPECT_EQ(result.output, kTitle + Heading("sums.txt") + Checked("a.txt", true) +
                               "UNLISTED: extra.txt\n" + kAllGood);
}

// -r checks the digest files of a tree too, the lists of each folder read
// before they are checked, and its summary counts checksum files.
TEST_F(SfvVerifyDigestTest, TreeOfChecksumFiles) {
  const std::optional<std::string> sha = Reference("sha256sum", {"a.txt", "b c.txt"});
  const std::optional<std::string> md5 = Reference("md5sum", {"a.txt"});
  if (!sha || !md5) GTEST_SKIP() << "needs sha256sum and md5sum";
  Folder("t");
  Folder("t/m");
  for (const std::string name : {"t/a.txt", "t/b c.txt", "t/m/f"}) MakeFile(dir_ / name, "x");
  MakeFile(dir_ / "t/a.txt", Contents("a.txt"));
  MakeFile(dir_ / "t/b c.txt", Contents("b c.txt"));
  // A subfolder between two lists of one folder ("S" < "m" < "x").
  MakeFile(dir_ / "t/SHA256SUMS", *sha);
  MakeFile(dir_ / "t/m/only.sfv", "f 8CDC1683\r\n");
  MakeFile(dir_ / "t/x.md5", *md5 + "BLAKE2s-256 (b c.txt) = " + std::string(64, '0') + "\n");
  const std::string summary =
      "Checked 3 checksum files: 4 good, 0 bad, 0 missing, 0 unreadable, 1 not supported; "
      "39 bytes read in S seconds (R MB/s)\n";
  RunResult result = Verify({"-r", "t"});
  EXPECT_EQ(result.status, 1);
  // a.txt is read once for both lists of its folder: 18 + 20 + 1 bytes.
  EXPECT_EQ(result.output,
            kTitle + Heading("SHA256SUMS") + Checked("a.txt", true) + Checked("b c.txt", true) +
                "Processing SFV: m/only.sfv...\n" + Checked("f", true) + Heading("x.md5") +
                Checked("a.txt", true) +
                "Checking file b c.txt ... not checked: BLAKE2s-256 is not supported\n" +
                kNotEvery + summary);
  result = Verify({"-rq", "t"});
  EXPECT_EQ(result.output, "NOT CHECKED: t/b c.txt (BLAKE2s-256 is not supported)\n" + summary);
  ::unlink((dir_ / "t/x.md5").c_str());
  ::unlink((dir_ / "t/m/only.sfv").c_str());
  result = Verify({"-rq", "t"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  MakeFile(dir_ / "t/b c.txt", "changed\n");
  result = Verify({"-rq", "t"});
  EXPECT_EQ(result.output,
            "BAD: t/b c.txt\nChecked 1 checksum file: 1 good, 1 bad, 0 missing, 0 unreadable; 26 "
            "bytes read in S seconds (R MB/s)\n");
}

// Digest lists with large and small files, good, bad and missing: the same
// output whatever the number of threads.
TEST_F(SfvVerifyDigestTest, SameOutputOnAnyNumberOfThreads) {
  MakeFile(dir_ / "big.bin", std::string(24 << 20, 'b'));
  std::vector<std::string> names = {"big.bin"};
  for (int i = 0; i < 60; ++i) {
    names.push_back("f" + std::to_string(i));
    MakeFile(dir_ / names.back(), std::to_string(i));
  }
  const std::optional<std::string> sha = Reference("sha256sum", names);
  const std::optional<std::string> xxh = Reference("xxhsum", {"-H2", "f1", "f2", "big.bin"});
  if (!sha || !xxh) GTEST_SKIP() << "needs sha256sum and xxhsum";
  MakeFile(dir_ / "rel.sha256", *sha + std::string(64, '0') + "  f3\n" + *sha);
  MakeFile(dir_ / "list", *xxh);
  MakeFile(dir_ / "f4", "changed");
  ::unlink((dir_ / "f5").c_str());
  MakeFile(dir_ / "rel.sfv", "f6 00000000\r\nbig.bin 00000000\r\n");
  const std::vector<std::vector<std::string>> arg_lists = {
      {"rel.sha256", "list", "rel.sfv"}, {"-q", "rel.sfv", "rel.sha256"}, {"-r", "."}};
  for (const auto& args : arg_lists) {
    std::vector<std::string> one{"-j", "1"};
    one.insert(one.end(), args.begin(), args.end());
    const RunResult expected = Verify(one);
    EXPECT_NE(expected.output.find("BAD"), std::string::npos);
    for (const std::string jobs : {"2", "16"}) {
      std::vector<std::string> several{"-j", jobs};
      several.insert(several.end(), args.begin(), args.end());
      const RunResult result = Verify(several);
      EXPECT_EQ(result.status, expected.status) << args[1] << " with -j " << jobs;
      EXPECT_EQ(result.output, expected.output) << args[1] << " with -j " << jobs;
    }
  }
}

// A list that cannot be read is reported at its turn, after the lists before
// it: it ends a run of named files, and a tree run goes on past it.
TEST_F(SfvVerifyDigestTest, ListThatCannotBeReadAtItsTurn) {
  TempDir bin;
  std::string why;
  const std::optional<PlainUserRun> plain =
      RunAsPlainUser(kSfvVerify, dir_.path(), bin.path(), why);
  if (!plain) GTEST_SKIP() << why;
  const std::optional<std::string> md5 = Reference("md5sum", {"a.txt"});
  if (!md5) GTEST_SKIP() << "md5sum is not installed";
  for (const std::string name : {"a.md5", "b.md5", "c.md5"}) MakeFile(dir_ / name, *md5);
  ASSERT_EQ(::chmod((dir_ / "b.md5").c_str(), 0), 0);
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::string a = Heading("a.md5") + Checked("a.txt", true);
  const std::vector<Case> cases = {
      {{"a.md5", "b.md5", "c.md5"},
       kTitle + a + Heading("b.md5") + "I/O error 13: Permission denied: b.md5\n"},
      {{"-r", "."},
       kTitle + a + Heading("b.md5") + "I/O error 13: Permission denied: b.md5\n" +
           Heading("c.md5") + Checked("a.txt", true) + kNotEvery +
           "Checked 3 checksum files: 2 good, 0 bad, 0 missing, 1 unreadable; 18 bytes read in S "
           "seconds (R MB/s)\n"},
  };
  for (const Case& c : cases) {
    RunResult result = RunProgram(plain->program, c.args, plain->options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(MaskTimes(result.output), c.output) << c.args.back();
  }
}

}  // namespace
}  // namespace zelvo::testing
