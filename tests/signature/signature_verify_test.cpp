// Real checks through GnuPG: keys made once for the suite (signing_keys.h),
// lists signed every way GnuPG signs, and a stand-in for the user's GnuPG
// home that must stay byte for byte as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "signing_keys_suite.h"
#include "test_support.h"
#include "zelvo/signature.h"
#include "zelvo/signature_text.h"

namespace zelvo::signature {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// List() holds its text in a function-local static, so this reference is valid in whatever order
// the globals of the test program are initialised.
const std::string& kList = testing::SigningKeys::List();

// The makers in Cases() and the signing helpers are not members of the fixture, so they reach the
// suite's keys through this function.
testing::SigningKeys& Keys() {
  return testing::SigningKeysSuite::keys();
}

class SignatureVerify : public testing::SigningKeysSuite {
 protected:
  void SetUp() override {
    SigningKeysSuite::SetUp();
    // UserFiles() skips files that do not exist. Without this check, a user home with no keys
    // would compare equal to itself as an empty map, and the "user's keys changed" test would
    // prove nothing.
    ASSERT_TRUE(user_files_.count("pubring.kbx") == 1);
  }

  static KeySource UserKeys() {
    KeySource source;
    source.user_home = Keys().user_home();
    return source;
  }
  // Leaves user_home at its default, so the named files are the only keys this source sets.
  static KeySource KeyFiles(const std::vector<std::string>& names) {
    KeySource source;
    for (const std::string& name : names) source.keyring_files.push_back(Keys().KeyFile(name));
    return source;
  }

  // GoogleTest builds a new fixture object for each test, so files left here by one test are not
  // seen by the next. Table makes one more folder per row, because most rows write the same
  // SHA256SUMS.
  TempDir cases_;
};

// A list and its signature made in `dir`: the list's path and what was found.
struct Signed {
  std::string list;
  // For a clear-signed list, the path in here is the list itself, as text and signature share one
  // file.
  FoundSignature found;
};
using MakeSigned = std::function<Signed(const TempDir& dir)>;

Signed Detached(const TempDir& dir, const std::string& who, bool armored,
                const std::vector<std::string>& more = {}) {
  const std::string list = dir / "SHA256SUMS";
  WriteFile(list, kList);
  const std::string signature = list + (armored ? ".asc" : ".gpg");
  // Becomes "--armor --detach-sign" for .asc and plain "--detach-sign" for .gpg; the form returned
  // below has to match what was written.
  std::vector<std::string> how = {"--detach-sign"};
  if (armored) how.insert(how.begin(), "--armor");
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns Signed.
  EXPECT_TRUE(Keys().Sign(who, how, list, signature, more));
  return {list, {armored ? SignatureForm::kArmored : SignatureForm::kBinary, signature}};
}

Signed ClearSigned(const TempDir& dir, const std::string& who) {
  // The plain text needs a file of its own, since gpg reads it while writing the signed result to
  // SHA256SUMS.
  const std::string text = dir / "text";
  WriteFile(text, kList);
  const std::string list = dir / "SHA256SUMS";
  EXPECT_TRUE(Keys().Sign(who, {"--clearsign"}, text, list));
  return {list, {SignatureForm::kClearSigned, list}};
}

void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadFile(path);
  const std::size_t at = bytes.find(from);
  // Stops a row from passing on an unchanged file when the text to replace is missing. ASSERT
  // leaves just this function, so the calling maker still goes on to return its list.
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  WriteFile(path, bytes);
}

// The two defaulted flags come last so that most rows can omit them. A row that sets
// signed_text_is_list must therefore write out `false` for expired first.
struct VerifyCase {
  const char* name;
  MakeSigned make;
  bool user_keys;  // else the key files below
  std::vector<std::string> keyring_files;
  std::vector<SignatureState> states;  // one per signature, in order
  const char* person;                  // the first signature's key, if known
  // Table looks for this text in the reason of each signature, and one match is enough. An empty
  // string turns the check off.
  const char* reason;                  // in the first reason that is not empty
  bool expired = false;
  bool signed_text_is_list = false;  // clear-signed: the signed text is kList exactly
};

const std::vector<VerifyCase>& Cases() {
  using S = SignatureState;
  // Building the table runs no gpg: each row keeps a maker, which Table calls when it reaches that
  // row.
  static const std::vector<VerifyCase> cases = {
      {"clear_signed_good",
       [](const TempDir& d) { return ClearSigned(d, "alice"); },
       true,
       {},
       {S::kGood},
       "alice",
       "",
       false,
       true},
      {"detached_binary_good",
       [](const TempDir& d) { return Detached(d, "alice", false); },
       true,
       {},
       {S::kGood},
       "alice",
       ""},
      {"detached_armored_good",
       [](const TempDir& d) { return Detached(d, "alice", true); },
       true,
       {},
       {S::kGood},
       "alice",
       ""},
      {"clear_signed_after_bom_and_blank_lines",
       [](const TempDir& d) {
         Signed made = ClearSigned(d, "alice");
         // Puts five bytes in front of the block. The signed text must still equal kList, so what
         // stands before the block must not leak into it.
         WriteFile(made.list, "\xEF\xBB\xBF\n\n" + ReadFile(made.list));
         return made;
       },
       true,
       {},
       {S::kGood},
       "alice",
       "",
       false,
       true},
      {"list_changed_after_signing",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", false);
         // A detached signature covers the whole file, so one added line is enough to make it bad.
         WriteFile(made.list, ReadFile(made.list) + "0000  extra.iso\n");
         return made;
       },
       true,
       {},
       {S::kBad},
       "alice",
       "bad signature"},
      {"line_ends_changed_after_signing",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", true);
         // Adds a single carriage return, to the first line. The signature is over the exact
         // bytes, so line ends must not be evened out before checking.
         Replace(made.list, "file.iso\n", "file.iso\r\n");
         return made;
       },
       true,
       {},
       {S::kBad},
       "alice",
       "bad signature"},
      {"clear_signed_text_changed",
       [](const TempDir& d) {
         Signed made = ClearSigned(d, "alice");
         // Changes one hex digit of the first checksum and leaves the armor alone, so the block
         // still parses and the signature itself fails.
         Replace(made.list, "e3b0c442", "e3b0c443");
         return made;
       },
       true,
       {},
       {S::kBad},
       "alice",
       "bad signature"},
      {"binary_signature_changed",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", false);
         std::string bytes = ReadFile(made.found.path);
         // Flips the lowest bit of the last byte. A signature packet ends with the signature's
         // numbers, so the packet can still be read and names Alice's key, but the check fails:
         // bad, not unchecked.
         bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
         WriteFile(made.found.path, bytes);
         return made;
       },
       true,
       {},
       {S::kBad},
       "alice",
       "bad signature"},
      {"armor_broken",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", true);
         std::string bytes = ReadFile(made.found.path);
         // The first empty line ends the armor headers, so the base64 text starts two characters
         // after it is found.
         const std::size_t body = bytes.find("\n\n") + 2;
         // Swapping to 'B' when the character is already 'A' makes sure that it changes. This
         // damages the front of the packet, so nothing readable is left to judge: not checked, in
         // contrast to the binary row above, where only the end changes.
         bytes[body + 10] = bytes[body + 10] == 'A' ? 'B' : 'A';
         WriteFile(made.found.path, bytes);
         return made;
       },
       true,
       {},
       {S::kNotChecked},
       nullptr,
       ""},
      {"armor_cut_short",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", true);
         const std::string bytes = ReadFile(made.found.path);
         // Half of the file has no closing armor line, so the signature is incomplete. That counts
         // as not checked, not as bad.
         WriteFile(made.found.path, bytes.substr(0, bytes.size() / 2));
         return made;
       },
       true,
       {},
       {S::kNotChecked},
       nullptr,
       ""},
      {"signature_of_another_list",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", true);
         WriteFile(made.list, "0000  other.iso\n");
         return made;
       },
       true,
       {},
       {S::kBad},
       "alice",
       "bad signature"},
      {"no_public_key",
       [](const TempDir& d) { return Detached(d, "bob", false); },
       true,
       {},
       {S::kNotChecked},
       "bob",
       "no public key "},
      {"keyring_with_the_key",
       [](const TempDir& d) { return Detached(d, "bob", false); },
       false,
       {"bob.pub"},
       {S::kGood},
       "bob",
       ""},
      {"keyring_armored_and_binary",
       [](const TempDir& d) { return ClearSigned(d, "alice"); },
       false,
       {"bob.pub", "alice.asc"},
       {S::kGood},
       "alice",
       "",
       false,
       true},
      {"keyring_without_the_key",
       [](const TempDir& d) { return Detached(d, "bob", true); },
       false,
       {"alice.pub"},
       {S::kNotChecked},
       "bob",
       "no public key "},
      {"keyring_instead_of_the_users_keys",
       [](const TempDir& d) { return Detached(d, "alice", false); },
       false,
       {"bob.pub"},
       {S::kNotChecked},
       "alice",
       "no public key "},
      {"lines_after_the_clear_signed_block",
       [](const TempDir& d) {
         Signed made = ClearSigned(d, "alice");
         // The block stays good, but the added line is outside it. Expecting the signed text to be
         // exactly kList makes sure that the evil.iso line is not taken for signed.
         WriteFile(made.list, ReadFile(made.list) +
                                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
                                  "  evil.iso\n");
         return made;
       },
       true,
       {},
       {S::kGood},
       "alice",
       "",
       false,
       true},
      {"second_clear_signed_block_after_the_first",
       [](const TempDir& d) {
         Signed made = ClearSigned(d, "alice");
         const std::string first = ReadFile(made.list);
         WriteFile(d / "evil", "0000  evil.iso\n");
         // The second block is validly signed by Alice as well, so a wrong result cannot be blamed
         // on its signature. One state and kList as the signed text mean that just the first block
         // counts.
         EXPECT_TRUE(Keys().Sign("alice", {"--clearsign"}, d / "evil", d / "evil.clear"));
         WriteFile(made.list, first + ReadFile(d / "evil.clear"));
         return made;
       },
       true,
       {},
       {S::kGood},
       "alice",
       "",
       false,
       true},
      {"expired_key_signed_before",
       [](const TempDir& d) {
         const std::string list = d / "SHA256SUMS";
         // Dave's signature was prepared over List(), so the list must be written with the same
         // bytes for it to match.
         WriteFile(list, kList);
         WriteFile(list + ".sig", ReadFile(Keys().dave_signature()));
         return Signed{list, {SignatureForm::kBinary, list + ".sig"}};
       },
       true,
       {},
       {S::kGood},
       "dave",
       "",
       true},
      {"revoked_key",
       [](const TempDir& d) {
         const std::string list = d / "SHA256SUMS";
         WriteFile(list, kList);
         // The signature was made before the revocation and matches the list, yet a revoked key
         // makes it bad, unlike Dave's expired one.
         WriteFile(list + ".sign", ReadFile(Keys().carol_signature()));
         return Signed{list, {SignatureForm::kBinary, list + ".sign"}};
       },
       true,
       {},
       {S::kBad},
       "carol",
       "is revoked"},
      {"revoked_key_clear_signed",
       [](const TempDir& d) {
         const std::string list = d / "SHA256SUMS";
         // The signed text is still expected to be kList here, so it is filled in even when the
         // signature is judged bad.
         WriteFile(list, ReadFile(Keys().carol_clear_signed()));
         return Signed{list, {SignatureForm::kClearSigned, list}};
       },
       true,
       {},
       {S::kBad},
       "carol",
       "is revoked",
       false,
       true},
      {"two_signatures_one_without_key",
       [](const TempDir& d) {
         // A second "-u" makes gpg sign with both keys into one file. Bob's key is not in the
         // user's home, so one signature is good and the other stays unchecked.
         return Detached(d, "alice", true, {"-u", Keys().fingerprint("bob")});
       },
       true,
       {},
       {S::kGood, S::kNotChecked},
       "alice",
       "no public key "},
      {"two_signatures_one_revoked",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", false);
         // Binary OpenPGP packets can simply follow one another, so joining the two files gives
         // one file with two signatures. Both are of kList, and the results are expected in file
         // order.
         WriteFile(made.found.path, ReadFile(made.found.path) + ReadFile(Keys().carol_signature()));
         return made;
       },
       true,
       {},
       {S::kGood, S::kBad},
       "alice",
       "is revoked"},
      {"huge_signature_file",
       [](const TempDir& d) {
         const std::string list = d / "SHA256SUMS";
         WriteFile(list, kList);
         WriteFile(list + ".asc", "-----BEGIN PGP SIGNATURE-----\n\n");
         // 100 << 20 is 104857600 bytes, a hundred times the limit named in the expected reason.
         // Growing the file by truncate takes next to no disk space.
         EXPECT_EQ(::truncate((list + ".asc").c_str(), 100 << 20), 0);  // sparse
         return Signed{list, {SignatureForm::kArmored, list + ".asc"}};
       },
       true,
       {},
       {S::kNotChecked},
       nullptr,
       "larger than 1 MiB"},
      {"not_a_signature_named_asc",
       [](const TempDir& d) {
         const std::string list = d / "SHA256SUMS";
         WriteFile(list, kList);
         WriteFile(list + ".asc", "\x88\x75\x04 random bytes \x01\x02\x03");
         // The form is kBinary in spite of the .asc name, so the bytes go to the check as a binary
         // signature.
         return Signed{list, {SignatureForm::kBinary, list + ".asc"}};
       },
       true,
       {},
       {S::kNotChecked},
       nullptr,
       ""},
      {"signify",
       [](const TempDir& d) {
         const std::string list = d / "SHA256";
         WriteFile(list, kList);
         WriteFile(list + ".sig", "untrusted comment: verify with base.pub\nRWQ\n");
         return Signed{list, {SignatureForm::kSignify, list + ".sig"}};
       },
       true,
       {},
       {S::kNotChecked},
       nullptr,
       "signify is not supported"},
  };
  return cases;
}

TEST_F(SignatureVerify, Table) {
  for (const VerifyCase& each : Cases()) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    const Signed made = each.make(dir);
    // Guards the table itself: a row that names key files must have user_keys false, or its files
    // would be ignored without notice.
    EXPECT_EQ(each.user_keys, each.keyring_files.empty());
    Verifier verifier(each.user_keys ? UserKeys() : KeyFiles(each.keyring_files));
    // ASSERT ends the whole test, so the rows after a failed setup do not run.
    ASSERT_EQ(verifier.setup_error(), "");
    const Verification verification = verifier.Verify(made.list, made.found);
    std::vector<SignatureState> states;
    std::string lines;
    for (const SignatureResult& result : verification.signatures) {
      states.push_back(result.state);
      lines += SignatureLine(result) + "\n";
    }
    // Compares the whole vector, so a missing, extra or reordered signature fails as well as a
    // wrong state.
    EXPECT_EQ(states, each.states) << lines;
    ASSERT_FALSE(verification.signatures.empty());
    const SignatureResult& first = verification.signatures.front();
    if (each.person != nullptr) {
      // Holds for rows without the key too: Bob's fingerprint is expected even though no source
      // has his key, so it has to come from the signature.
      EXPECT_EQ(first.fingerprint, Keys().fingerprint(each.person)) << lines;
    }
    if (*each.reason != '\0') {
      bool said = false;
      for (const SignatureResult& result : verification.signatures) {
        said = said || result.reason.find(each.reason) != std::string::npos;
      }
      EXPECT_TRUE(said) << lines;
    }
    if (first.state == SignatureState::kGood && each.person != nullptr) {
      std::string name = each.person;
      // Turns "dave" into "Dave", the way SigningKeys::Make builds the user ID.
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      EXPECT_EQ(first.signer, name + " <" + each.person + "@example.org>");
    }
    // Checked for each row, so an expiry reported for a key that has not expired fails too.
    EXPECT_EQ(first.key_expired_since.has_value(), each.expired) << lines;
    if (each.expired && first.key_expired_since) {
      // dave_expires() is calculated from the faked creation time and not read from the key, hence
      // the leeway of two minutes.
      EXPECT_NEAR(static_cast<double>(*first.key_expired_since),
                  static_cast<double>(Keys().dave_expires()), 120.0);
    }
    if (each.signed_text_is_list) {
      EXPECT_EQ(verification.signed_text, kList);
    }
    if (made.found.form != SignatureForm::kClearSigned) {
      // A detached signature covers the list file itself, so there is no separate text to hand
      // back.
      EXPECT_EQ(verification.signed_text, "");
    }
    // Compared after each row, so a change to the user's home is pinned on the case that caused
    // it.
    EXPECT_EQ(Keys().UserFiles(), user_files_) << "the user's keys changed";
  }
}

TEST_F(SignatureVerify, TemporaryHomeIsPrivateOfflineAndRemoved) {
  const Signed made = Detached(cases_, "alice", true);
  // Declared outside the block so that the path is still known once the Verifier is destroyed and
  // its home should be gone.
  std::string home;
  {
    Verifier verifier(UserKeys());
    home = verifier.home();
    struct stat info {};
    ASSERT_EQ(::stat(home.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: a folder's
    // 040700 becomes 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    const std::string conf = ReadFile(home + "/gpg.conf");
    for (const char* option : {"no-auto-check-trustdb", "no-auto-key-retrieve", "no-autostart"}) {
      // The newline in the search makes the option end its line, so a longer option with the same
      // beginning does not count.
      EXPECT_NE(conf.find(std::string(option) + "\n"), std::string::npos) << option;
    }
    // Must run before the folder is searched, since a daemon would be started by a gpg call and
    // not by the setup alone.
    EXPECT_EQ(Overall(verifier.Verify(made.list, made.found).signatures), SignatureState::kGood);
    // No agent or dirmngr was started for it.
    for (const std::string& name : testing::FolderNames(home)) {
      // GnuPG's daemons name their sockets "S.gpg-agent", "S.dirmngr" and the like; rfind with
      // position 0 tests just the start of the name.
      EXPECT_EQ(name.rfind("S.", 0), std::string::npos) << name;
    }
  }
  EXPECT_FALSE(testing::Exists(home));
}

TEST_F(SignatureVerify, GnupgIsCalledOffline) {
  // A gpg that writes down how it was called, then does the work.
  const std::string calls = cases_ / "calls";
  const std::string wrapper = cases_ / "gpg";
  // ZELVO_GPG must be a string literal, as it is joined to its neighbours at compile time. exec
  // replaces the shell, so gpg's exit status and open descriptors reach the caller unchanged.
  WriteFile(wrapper, "#!/bin/sh\necho \"$@\" >> '" + calls + "'\nexec " ZELVO_GPG " \"$@\"\n");
  ASSERT_EQ(::chmod(wrapper.c_str(), 0700), 0);
  // Bob's key is missing from the user's home, which is exactly when gpg would have a reason to
  // ask a keyserver.
  const Signed made = Detached(cases_, "bob", false);
  KeySource source = UserKeys();
  source.gpg_program = wrapper;
  Verifier verifier(source);
  const Verification verification = verifier.Verify(made.list, made.found);
  EXPECT_EQ(Overall(verification.signatures), SignatureState::kNotChecked);
  const std::string called = ReadFile(calls);
  // Shows that the wrapper was really used; without it, the two checks for missing options would
  // also pass on an empty record.
  EXPECT_NE(called.find("--verify"), std::string::npos) << called;
  EXPECT_NE(called.find("--disable-dirmngr"), std::string::npos) << called;
  // "--no-auto-key-retrieve" would not trip this, because the two dashes must stand directly
  // before "auto".
  EXPECT_EQ(called.find("--auto-key-retrieve"), std::string::npos) << called;
  EXPECT_EQ(called.find("--keyserver"), std::string::npos) << called;
}

TEST_F(SignatureVerify, WithoutGnupgNothingPasses) {
  // Made with the real gpg and a known key, so the unusable program is the one thing that can keep
  // it from being good.
  const Signed made = Detached(cases_, "alice", false);
  const std::string broken = cases_ / "broken-gpg";
  WriteFile(broken, "#!/bin/sh\nexit 2\n");
  ASSERT_EQ(::chmod(broken.c_str(), 0700), 0);
  // One program that does not exist and two that start but fail, with exit status 2 and 1.
  for (const std::string& program : {cases_ / "no-such-gpg", broken, std::string("/bin/false")}) {
    SCOPED_TRACE(program);
    KeySource source = UserKeys();
    source.gpg_program = program;
    Verifier verifier(source);
    EXPECT_NE(verifier.setup_error(), "");
    // Verify is called in spite of the setup error and must still return one result, so a caller
    // that skips setup_error() does not get an empty list.
    const Verification verification = verifier.Verify(made.list, made.found);
    ASSERT_EQ(verification.signatures.size(), 1u);
    EXPECT_EQ(verification.signatures[0].state, SignatureState::kNotChecked);
    EXPECT_NE(verification.signatures[0].reason.find("GnuPG"), std::string::npos)
        << verification.signatures[0].reason;
  }
}

TEST_F(SignatureVerify, KeyFilesThatCannotBeUsed) {
  WriteFile(cases_ / "not-keys", "these are no keys\n");
  const struct {
    std::string file;
    const char* reason;
  } cases[] = {
      {cases_ / "missing.gpg", "cannot read the key file "},
      {cases_ / "not-keys", "holds no OpenPGP key"},
      {cases_.path(), "cannot read the key file "},  // a folder
  };
  const Signed made = Detached(cases_, "alice", false);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.file);
    KeySource source;
    // alice.pub alone would be enough for this signature. One unusable file next to it must still
    // stop the check, so a mistyped --keyring does not go unnoticed.
    source.keyring_files = {Keys().KeyFile("alice.pub"), each.file};
    Verifier verifier(source);
    EXPECT_NE(verifier.setup_error().find(each.reason), std::string::npos)
        << verifier.setup_error();
    const Verification verification = verifier.Verify(made.list, made.found);
    EXPECT_EQ(Overall(verification.signatures), SignatureState::kNotChecked);
  }
}

TEST_F(SignatureVerify, UsersHomeWithoutKeys) {
  // A user who never used GnuPG: no home at all. Nothing is made there.
  const std::string none = cases_ / "no-gnupg-home";
  const Signed made = Detached(cases_, "alice", false);
  KeySource source;
  source.user_home = none;
  Verifier verifier(source);
  // A missing home is not a setup error: it counts as a keyring without keys, and the signature
  // then ends as "no public key".
  EXPECT_EQ(verifier.setup_error(), "");
  const Verification verification = verifier.Verify(made.list, made.found);
  ASSERT_EQ(verification.signatures.size(), 1u);
  EXPECT_NE(verification.signatures[0].reason.find("no public key"), std::string::npos);
  EXPECT_FALSE(testing::Exists(none));
}

}  // namespace
}  // namespace zelvo::signature
