// sfvverify and the lists people download: each written by the tool that
// writes it in the wild (b2sum, b3sum, sha512sum, shasum, openssl, gpg
// --clearsign, signify), checked first by that tool's own check where it has
// one, then by sfvverify -q; and hand-made forms of the distributions'
// release files (Fedora, Gentoo, Qubes, OpenBSD).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "signing_keys_suite.h"
#include "tool_runner.h"
#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

const std::string kNotEvery = "Not every file could be checked!\n";
const std::string kBadFiles = "There were bad files!\n";

SigningKeys& Keys() {
  return SigningKeysSuite::keys();
}

class SfvVerifyWildListsTest : public SigningKeysSuite {
 protected:
  void SetUp() override {
    SigningKeysSuite::SetUp();
    ::setenv("GNUPGHOME", Keys().user_home().c_str(), 1);
    MakeFile(dir_ / "a.iso", "abc\n");
    MakeFile(dir_ / "b c.img", "hello, world\n");
  }
  void TearDown() override {
    ::unsetenv("GNUPGHOME");
    SigningKeysSuite::TearDown();
  }

  // Runs `script` with sh in `folder`; true when it exits with 0.
  static bool Shell(const std::string& folder, const std::string& script) {
    const RunResult result = RunProgram("/bin/sh", {"-c", script}, {folder});
    if (result.status != 0) std::cerr << script << ":\n" << result.output << result.errors;
    return result.status == 0;
  }
  static void ClearSign(const std::string& in, const std::string& out) {
    ASSERT_TRUE(Keys().Sign("alice", {"--clearsign"}, in, out));
  }

  TempDir dir_;
};

struct Row {
  const char* what;
  std::vector<std::string> tools;  // every one must be installed
  std::string make;                // sh, in the test folder
  std::string own_check;           // the writing tool's check of it, sh; empty: none
  bool clear_sign = false;         // "plain" is then clear-signed by Alice into `list`
  std::string list;
  std::string quiet;  // sfvverify -q LIST
  int status = 0;
};

TEST_F(SfvVerifyWildListsTest, ListsByTheToolsThatWriteThem) {
  const std::string files = " a.iso 'b c.img'";
  const std::vector<Row> rows = {
      {"b2sum",
       {"b2sum"},
       "b2sum" + files + " > checksums.txt",
       "b2sum -c checksums.txt",
       false,
       "checksums.txt",
       "",
       0},
      {"b2sum -l 256",
       {"b2sum"},
       "b2sum -l 256" + files + " > x.txt",
       "b2sum -c x.txt",
       false,
       "x.txt",
       "",
       0},
      {"b3sum",
       {"b3sum"},
       "b3sum" + files + " > checksums.txt",
       "b3sum -c checksums.txt",
       false,
       "checksums.txt",
       "",
       0},
      {"sha512sum",
       {"sha512sum"},
       "sha512sum" + files + " > list",
       "sha512sum -c list",
       false,
       "list",
       "",
       0},
      {"shasum -a 512256",
       {"shasum"},
       "shasum -a 512256" + files + " > s.txt",
       "shasum -a 512256 -c s.txt",
       false,
       "s.txt",
       "",
       0},
      {"openssl dgst -sha3-256 -r",
       {"openssl"},
       "openssl dgst -sha3-256 -r" + files + " > s3.txt",
       "",
       false,
       "s3.txt",
       "",
       0},
      // A BLAKE2b line, then a SHA-512 line of the same length.
      {"b2sum then sha512sum",
       {"b2sum", "sha512sum"},
       "b2sum a.iso > d.DIGESTS && sha512sum a.iso >> d.DIGESTS",
       "",
       false,
       "d.DIGESTS",
       "",
       0},
      {"b3sum, one digest damaged",
       {"b3sum"},
       "b3sum" + files + " | sed '1s/^./0/;1s/^00/11/' > checksums.txt",
       "! b3sum -c checksums.txt",
       false,
       "checksums.txt",
       "BAD: a.iso\n" + kBadFiles,
       1},
      // sha256sum warns of the line and passes; sfvverify reports it.
      {"sha256sum, a digit missing",
       {"sha256sum"},
       "sha256sum" + files + " > list && sha256sum a.iso | cut -c2- >> list",
       "sha256sum -c list && ! sha256sum -c --strict list",
       false,
       "list",
       "NOT CHECKED: list line 3 (not a checksum line)\n" + kNotEvery,
       1},
      {"gpg --clearsign of sha256sum",
       {"sha256sum"},
       "sha256sum" + files + " > plain",
       "sha256sum -c SHA256SUMS",
       true,
       "SHA256SUMS",
       "",
       0},
      {"gpg --clearsign, a line appended",
       {"sha256sum"},
       "sha256sum a.iso > plain",
       "sha256sum 'b c.img' >> SHA256SUMS && sha256sum -c SHA256SUMS",
       true,
       "SHA256SUMS",
       "NOT CHECKED: SHA256SUMS (text outside the signed part left out)\n" + kNotEvery,
       1},
      // Fedora's *-CHECKSUM: a comment naming the image, tagged lines, clear-signed.
      {"Fedora CHECKSUM",
       {"sha256sum"},
       "{ echo '# a.iso: 4 bytes'; sha256sum --tag" + files + "; } > plain",
       "sha256sum -c F-39-x86_64-CHECKSUM",
       true,
       "F-39-x86_64-CHECKSUM",
       "",
       0},
      // Gentoo's *.DIGESTS: a section comment per algorithm.
      {"Gentoo DIGESTS",
       {"b2sum", "sha512sum"},
       "{ echo '# BLAKE2B HASH'; b2sum a.iso; echo '# SHA512 HASH'; sha512sum a.iso; } > plain",
       "",
       true,
       "a.iso.DIGESTS",
       "",
       0},
      // Qubes' *.DIGESTS: MD5, SHA-1, SHA-256 and SHA-512 lines, untagged, clear-signed.
      {"Qubes DIGESTS",
       {"md5sum", "sha1sum", "sha256sum", "sha512sum"},
       "{ md5sum -b a.iso; sha1sum -b a.iso; sha256sum -b a.iso; sha512sum -b a.iso; } > plain",
       "md5sum -c a.iso.DIGESTS && sha512sum -c a.iso.DIGESTS",
       true,
       "a.iso.DIGESTS",
       "",
       0},
      // OpenBSD's SHA256 beside its SHA256.sig, signify's own list: the
      // signature cannot be checked, the files are.
      {"signify SHA256.sig",
       {"signify-openbsd", "sha256sum"},
       "signify-openbsd -G -n -p k.pub -s k.sec && sha256sum --tag" + files +
           " > SHA256 && signify-openbsd -S -e -s k.sec -m SHA256 -x SHA256.sig",
       "signify-openbsd -C -p k.pub -x SHA256.sig",
       false,
       "SHA256.sig",
       "",
       0},
      {"signify, the list beside it",
       {"signify-openbsd", "sha256sum"},
       "signify-openbsd -G -n -p k.pub -s k.sec && sha256sum --tag" + files +
           " > SHA256 && signify-openbsd -S -e -s k.sec -m SHA256 -x SHA256.sig",
       "signify-openbsd -C -p k.pub -x SHA256.sig",
       false,
       "SHA256",
       "SIGNATURE NOT CHECKED: SHA256 (signify is not supported)\nAll tested files were good!\n",
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bool installed = true;
    for (const std::string& tool : row.tools) installed = installed && FindProgram(tool);
    if (!installed) {
      std::cerr << "skipped (a tool is not installed): " << row.what << "\n";
      continue;
    }
    const std::string folder = dir_ / row.what;
    ASSERT_TRUE(
        Shell(dir_.path(), "mkdir '" + folder + "' && cp a.iso 'b c.img' '" + folder + "'"));
    ASSERT_TRUE(Shell(folder, row.make));
    if (row.clear_sign) ClearSign(folder + "/plain", folder + "/" + row.list);
    if (!row.own_check.empty()) {
      ASSERT_TRUE(Shell(folder, row.own_check)) << "the tool's own check";
    }
    const std::string before = ReadFile(folder + "/" + row.list);
    const RunResult result = VerifyAlsoOnFourThreads(folder, {"-q", row.list});
    EXPECT_EQ(result.output, row.quiet);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(ReadFile(folder + "/" + row.list), before) << "the list changed";
  }
}

// Lines that hold no entry are named, and the run does not pass; a file that
// is only a signature is no list.
TEST_F(SfvVerifyWildListsTest, LinesThatHoldNoEntry) {
  const std::string sha = "edeaaff3f1774ad2888673770c6d64097e391bc362d7d6fb34982ddf0efd18cb";
  MakeFile(dir_ / "list", sha + "  a.iso\n" + sha.substr(1) + "  a.iso\n");
  RunResult result = VerifyAlsoOnFourThreads(dir_.path(), {"list"});
  EXPECT_NE(result.output.find("Checking file a.iso ... GOOD!\n"
                               "Line 2 of list ... not checked: not a checksum line\n" +
                               kNotEvery),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.status, 1);
  // SFV lines keep their rules: a short line or one with ';' says nothing.
  MakeFile(dir_ / "r.sfv", "a.iso 4788814E\nshort\nx;y 00000000 1\n");
  result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "r.sfv"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  // A detached signature named as a list is passed over.
  ASSERT_TRUE(Keys().Sign("alice", {"--armor", "--detach-sign"}, dir_ / "list", dir_ / "l.asc"));
  result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "l.asc"});
  EXPECT_EQ(result.output, "nothing to do.\n");
  EXPECT_EQ(result.status, 1);
}

// A tree run reads each list by its content: a clear-signed SHA256SUMS found
// by the walk is read by its signed part.
TEST_F(SfvVerifyWildListsTest, TreeRunsReadSignedListsByTheirContent) {
  ASSERT_TRUE(
      Shell(dir_.path(), "mkdir rel && cp a.iso rel/ && cd rel && sha256sum a.iso > plain"));
  ClearSign(dir_ / "rel/plain", dir_ / "rel/SHA256SUMS");
  ASSERT_TRUE(Shell(dir_.path(), "rm rel/plain && echo extra >> rel/SHA256SUMS"));
  const RunResult result = VerifyAlsoOnFourThreads(dir_.path(), {"-q", "-r", "."});
  EXPECT_EQ(result.output.substr(0, result.output.find("Checked")),
            "NOT CHECKED: rel/SHA256SUMS (text outside the signed part left out)\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace zelvo::testing
