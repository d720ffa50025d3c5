// sfvverify and the OpenPGP signatures of its lists: the line after each
// list's heading, the -q findings, --keyring, --require-signature, and how a
// signature decides the run. Keys from signing_keys.h; the user's GnuPG home
// is a stand-in ($GNUPGHOME) that must stay byte for byte as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "signing_keys_suite.h"
#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

// The expected output of a run is joined from these pieces in the order they are printed, and most
// tests compare it whole, so a changed word, line break or order fails them. Each piece carries
// its own newline. The title stands apart from the rows' texts because -q and --status runs leave
// it out.
const std::string kTitle = "Zelvo 1.2 command line utilities - Complete SFV Check\n\n";
const std::string kHeading = "Processing checksum file: SHA256SUMS...\n";
const std::string kChecked = "Checking file file.iso ... GOOD!\n";
const std::string kAllGood = "All tested files were good!\n";
const std::string kBadFiles = "There were bad files!\n";
const std::string kNotEvery = "Not every file could be checked!\n";
// In text output this line comes just before the closing kBadFiles. It is what shows that the run
// failed over its signature, as the file line above it still says GOOD.
const std::string kIsBad = "The checksum file's signature is BAD!\n";
// The digest of the empty file.iso.
const std::string kList =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  file.iso\n";

SigningKeys& Keys() {
  return SigningKeysSuite::keys();
}

class SfvVerifySignatureTest : public SigningKeysSuite {
 protected:
  void SetUp() override {
    SigningKeysSuite::SetUp();
    ::setenv("GNUPGHOME", Keys().user_home().c_str(), 1);
    // The file is empty to match the digest in kList. Each test therefore starts from a correct,
    // unsigned list, and a failing status has to come from what the test changes.
    MakeFile(dir_ / "file.iso", "");
    MakeFile(dir_ / "SHA256SUMS", kList);
  }
  void TearDown() override {
    ::unsetenv("GNUPGHOME");
    SigningKeysSuite::TearDown();
  }

  // The user name is `who` with its first letter raised by ASCII arithmetic: for "alice", 'a' -
  // 'a' + 'A' gives "Alice". `who` must be non-empty and start with a lower-case letter. Unlike
  // NoKey and BadBy, this is a whole line with its newline.
  std::string Good(const std::string& who) const {
    std::string name = who;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return "Signature: good, by " + name + " <" + who + "@example.org> (" +
           Keys().fingerprint(who) + "), validity unknown\n";
  }
  // A fragment without a newline: the normal output puts it after "cannot be checked: ", the -q
  // output puts it in parentheses after the list's name.
  std::string NoKey(const std::string& who) const {
    return "no public key " + Keys().fingerprint(who) + " (import it, or pass --keyring)";
  }
  // Also without a newline, since it stands in parentheses in both text forms and is the bare
  // "reason" value in the JSON records.
  std::string BadBy(const std::string& who) const {
    std::string name = who;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return "bad signature by " + name + " <" + who + "@example.org> (" + Keys().fingerprint(who) +
           ")";
  }
  // Signs the list's bytes as they are at the call, so a row that wants a bad signature has to
  // change the list afterwards. The rows pass other names to cover the suffixes .asc, .sign and
  // .sig. A failed ASSERT_TRUE returns from this helper only; the calling test goes on, marked as
  // failed.
  void SignDetached(const std::string& who, const std::string& name = "SHA256SUMS.gpg") {
    ASSERT_TRUE(Keys().Sign(who, {"--detach-sign"}, dir_ / "SHA256SUMS", dir_ / name));
  }

  TempDir dir_;
};

TEST_F(SfvVerifySignatureTest, WhatIsPrintedAndDecided) {
  struct Row {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> args;
    std::string output;  // after the title, unless -q
    int status;
  };
  // The added empty line breaks the signature but leaves the list's one entry readable. file.iso
  // is still checked and GOOD, so status 1 here comes from the signature alone.
  const auto changed_after_signing = [&] {
    SignDetached("alice");
    MakeFile(dir_ / "SHA256SUMS", kList + "\n");
  };
  // Alice's key is in the user's home and Bob's is not, which is why the same kind of signature is
  // good in one row and uncheckable in another. A --keyring takes the place of the home's keys:
  // Alice's signature cannot be checked when only bob.pub is given. An uncheckable or absent
  // signature leaves the status at 0 unless --require-signature is passed.
  const std::vector<Row> rows = {
      {"good",
       [&] { SignDetached("alice"); },
       {"SHA256SUMS"},
       kHeading + Good("alice") + kChecked + kAllGood,
       0},
      {"good_quiet", [&] { SignDetached("alice"); }, {"-q", "SHA256SUMS"}, "", 0},
      {"good_required",
       [&] { SignDetached("alice", "SHA256SUMS.asc"); },
       {"--require-signature", "SHA256SUMS"},
       kHeading + Good("alice") + kChecked + kAllGood,
       0},
      {"bad",
       changed_after_signing,
       {"SHA256SUMS"},
       kHeading + "Signature: BAD! (" + BadBy("alice") + ")\n" + kChecked + kIsBad + kBadFiles,
       1},
      {"bad_quiet",
       changed_after_signing,
       {"-q", "SHA256SUMS"},
       "BAD SIGNATURE: SHA256SUMS (" + BadBy("alice") + ")\n" + kIsBad + kBadFiles,
       1},
      {"bad_status", changed_after_signing, {"--status", "SHA256SUMS"}, "", 1},
      {"no_public_key",
       [&] { SignDetached("bob", "SHA256SUMS.sign"); },
       {"SHA256SUMS"},
       kHeading + "Signature: cannot be checked: " + NoKey("bob") + "\n" + kChecked + kAllGood,
       0},
      {"no_public_key_quiet",
       [&] { SignDetached("bob", "SHA256SUMS.sign"); },
       {"-q", "SHA256SUMS"},
       "SIGNATURE NOT CHECKED: SHA256SUMS (" + NoKey("bob") + ")\n" + kAllGood,
       0},
      {"no_public_key_required",
       [&] { SignDetached("bob", "SHA256SUMS.sign"); },
       {"-q", "--require-signature", "SHA256SUMS"},
       "SIGNATURE NOT CHECKED: SHA256SUMS (" + NoKey("bob") + ")\n" + kNotEvery,
       1},
      {"keyring",
       [&] { SignDetached("bob", "SHA256SUMS.sig"); },
       {"--keyring", Keys().KeyFile("bob.pub"), "--require-signature", "SHA256SUMS"},
       kHeading + Good("bob") + kChecked + kAllGood,
       0},
      {"keyring_repeated",
       [&] { SignDetached("alice"); },
       {"--keyring=" + Keys().KeyFile("bob.pub"), "--keyring", Keys().KeyFile("alice.asc"),
        "SHA256SUMS"},
       kHeading + Good("alice") + kChecked + kAllGood,
       0},
      {"keyring_without_the_key",
       [&] { SignDetached("alice"); },
       {"--keyring", Keys().KeyFile("bob.pub"), "SHA256SUMS"},
       kHeading + "Signature: cannot be checked: " + NoKey("alice") + "\n" + kChecked + kAllGood,
       0},
      {"none", [] {}, {"SHA256SUMS"}, kHeading + kChecked + kAllGood, 0},
      {"none_required",
       [] {},
       {"--require-signature", "SHA256SUMS"},
       kHeading + "Signature: none\n" + kChecked + kNotEvery,
       1},
      {"none_required_quiet",
       [] {},
       {"-q", "--require-signature", "SHA256SUMS"},
       "NO SIGNATURE: SHA256SUMS\n" + kNotEvery,
       1},
      {"not_a_signature",
       [&] { MakeFile(dir_ / "SHA256SUMS.asc", "<html>404</html>\n"); },
       {"--require-signature", "SHA256SUMS"},
       kHeading + "Signature: none\n" + kChecked + kNotEvery,
       1},
      {"signify",
       [&] { MakeFile(dir_ / "SHA256SUMS.sig", "untrusted comment: signify\nRWQ\n"); },
       {"SHA256SUMS"},
       kHeading + "Signature: cannot be checked: signify is not supported\n" + kChecked + kAllGood,
       0},
      {"signature_files_are_not_unlisted",
       [&] {
         // Two signature files beside one list give two signature lines. Both are Alice's, so the
         // expected text does not depend on which is read first.
         SignDetached("alice");
         ASSERT_TRUE(Keys().Sign("alice", {"--armor", "--detach-sign"}, dir_ / "SHA256SUMS",
                                 dir_ / "SHA256SUMS.asc"));
         // A file that really is unlisted, so the row also proves that -u was at work and did not
         // just stay silent.
         MakeFile(dir_ / "other.txt", "x");
       },
       {"-u", "SHA256SUMS"},
       kHeading + Good("alice") + Good("alice") + kChecked + "UNLISTED: other.txt\n" + kAllGood,
       0},
  };
  // The rows share one folder, so each pass first removes what an earlier row may have left. A
  // leftover signature would add a line to the next row's output. Failures of unlink are ignored
  // because most of these names do not exist in a given pass.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* name :
         {"SHA256SUMS.gpg", "SHA256SUMS.sign", "SHA256SUMS.asc", "SHA256SUMS.sig", "other.txt"}) {
      ::unlink((dir_ / name).c_str());
    }
    // Undoes the changed list of the "bad" rows. It has to come before make(), which signs the
    // bytes found here.
    MakeFile(dir_ / "SHA256SUMS", kList);
    row.make();
    const RunResult result = VerifyAlsoOnFourThreads(dir_.path(), row.args);
    // Only the first argument is looked at, so a row that uses -q or --status must put it first,
    // and no row may have empty args.
    const bool silent = row.args.front() == "-q" || row.args.front() == "--status";
    EXPECT_EQ(result.output, (silent ? "" : kTitle) + row.output);
    EXPECT_EQ(result.status, row.status);
  }
}

// --json: the signature in the list record, the BAD line as a message, and
// text outside the signed part of a clear-signed list as a record of its own.
TEST_F(SfvVerifySignatureTest, JsonRecords) {
  using nlohmann::json;
  const std::string sums = dir_ / "SHA256SUMS";
  // The first 64 characters of kList are the SHA-256 digest in hex. Expected and actual are the
  // same because file.iso is never changed in this test.
  const json checked = {{"list", "SHA256SUMS"},
                        {"line", 1},
                        {"name", "file.iso"},
                        {"checks",
                         {{{"algorithm", "sha256"},
                           {"expected", kList.substr(0, 64)},
                           {"actual", kList.substr(0, 64)}}}},
                        {"verdict", "good"}};
  // Lines are numbered as the file's: a clear-signed list's entry stands below the armor.
  json below_armor = checked;
  below_armor["line"] = 4;
  const auto list = [](json signature) {
    return json{{"list", "SHA256SUMS"}, {"kind", "digest"}, {"signature", std::move(signature)}};
  };
  const json alice = {{"state", "good"},
                      {"by", "Alice <alice@example.org>"},
                      {"fingerprint", Keys().fingerprint("alice")}};
  struct Row {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> args;
    std::vector<json> records;  // the summary left out
  };
  const std::vector<Row> rows = {
      {"good",
       [&] { SignDetached("alice"); },
       {},
       {list(alice), checked, {{"message", "All tested files were good!"}}}},
      {"bad",
       [&] {
         SignDetached("alice");
         MakeFile(sums, kList + "\n");
       },
       {},
       {list({{"state", "bad"},
              {"by", "Alice <alice@example.org>"},
              {"fingerprint", Keys().fingerprint("alice")},
              {"reason", BadBy("alice")}}),
        checked,
        {{"message", "The checksum file's signature is BAD!"}},
        {{"message", "There were bad files!"}}}},
      {"none_required",
       [] {},
       {"--require-signature"},
       {list({{"state", "none"}}), checked, {{"message", "Not every file could be checked!"}}}},
      {"clear_signed_with_text_after",
       [&] {
         // The input is a separate file because the signed text is written over the list itself.
         // The line appended next falls after the end of the signature, outside what Alice signed.
         ASSERT_TRUE(Keys().Sign("alice", {"--clearsign"}, dir_ / "plain", sums));
         MakeFile(sums, ReadFile(sums) + "appended later\n");
       },
       {},
       {list(alice),
        below_armor,
        {{"list", "SHA256SUMS"},
         {"line", 10},
         {"verdict", "not a checksum line"},
         {"reason", "outside the signed part"}},
        {{"message", "Not every file could be checked!"}}}},
  };
  // Written once before the loop, as no row changes it.
  MakeFile(dir_ / "plain", kList);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::unlink((dir_ / "SHA256SUMS.gpg").c_str());
    // Only the .gpg signature needs removing above; the clear-signed row leaves its signature
    // inside the list, and this line overwrites it.
    MakeFile(sums, kList);
    row.make();
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    args.push_back("SHA256SUMS");
    const RunResult result = VerifyAlsoOnFourThreads(dir_.path(), args);
    std::vector<json> records;
    std::istringstream lines(result.output);
    // Each output line must be a complete JSON value. A stray text line makes parse throw, which
    // fails the test.
    for (std::string line; std::getline(lines, line);) records.push_back(json::parse(line));
    // An ASSERT and not an EXPECT, because back() and pop_back() on an empty vector are undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(records.back().contains("summary")) << result.output;
    records.pop_back();
    // The line number of text after a clear-signed part depends on the signature's length.
    for (json& record : records) {
      // Set to the number the row expects, so the comparison covers the rest of this record but
      // not its line. value() falls back to "" for records without a verdict, such as the
      // messages.
      if (record.value("verdict", "") == "not a checksum line") record["line"] = 10;
    }
    EXPECT_EQ(records, row.records) << result.output;
  }
}

// A tree run checks each list from within its folder: a key file named from
// the start directory is still found there.
// The list is opened once for its check: its signature is checked over the
// bytes its lines are then read from, so a list put in its place after the
// check is never the one whose files are judged. (Its kind is told from its
// first lines before, by one open of its own.)
TEST_F(SfvVerifySignatureTest, ASignedListIsOpenedOnce) {
  SignDetached("alice");
  ASSERT_TRUE(Keys().Sign("alice", {"--clearsign"}, dir_ / "SHA256SUMS", dir_ / "CLEAR.SHA256"));
  ASSERT_EQ(::mkdir((dir_ / "tree").c_str(), 0755), 0);
  MakeFile(dir_ / "tree/file.iso", "");
  MakeFile(dir_ / "tree/SHA256SUMS", kList);
  ASSERT_TRUE(Keys().Sign("alice", {"--detach-sign"}, dir_ / "tree/SHA256SUMS",
                          dir_ / "tree/SHA256SUMS.gpg"));
  struct Case {
    std::vector<std::string> args;
    std::string list;
    // Two opens: one to tell the list's kind, one for the check that reads both signature and
    // lines.
    int opens;
  };
  // A detached signature, a clear-signed list, and a list reached through -r, which is named
  // without its folder.
  const std::vector<Case> cases = {
      {{"SHA256SUMS"}, "SHA256SUMS", 2},
      {{"CLEAR.SHA256"}, "CLEAR.SHA256", 2},
      {{"-r", "tree"}, "SHA256SUMS", 2},
  };
  for (const Case& c : cases) {
    const std::optional<int> opens = OpensOf(dir_.path(), c.list, c.args);
    // An empty result means the opens could not be counted, so the test is skipped before the
    // value is read.
    if (!opens) GTEST_SKIP() << "strace is missing or cannot trace here";
    EXPECT_EQ(*opens, c.opens) << c.args.back();
  }
}

TEST_F(SfvVerifySignatureTest, TreeRunWithAKeyFileNamedFromTheStart) {
  ASSERT_EQ(::mkdir((dir_ / "release").c_str(), 0755), 0);
  MakeFile(dir_ / "release/file.iso", "");
  MakeFile(dir_ / "release/SHA256SUMS", kList);
  ASSERT_TRUE(Keys().Sign("bob", {"--detach-sign"}, dir_ / "release/SHA256SUMS",
                          dir_ / "release/SHA256SUMS.gpg"));
  // The key lies in the start directory and not in release, so looking up "bob.pub" from within
  // the list's folder would find nothing. Bob's key is not in the user's home either, so a good
  // signature proves that the file was found.
  MakeFile(dir_ / "bob.pub", ReadFile(Keys().KeyFile("bob.pub")));
  const RunResult result = VerifyAlsoOnFourThreads(
      dir_.path(), {"-r", "--keyring", "bob.pub", "--require-signature", "release"});
  EXPECT_NE(result.output.find(Good("bob")), std::string::npos) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
}  // namespace zelvo::testing
