// Real checks through GnuPG: keys made once for the suite in a signing home
// of their own, lists signed every way GnuPG signs, and a stand-in for the
// user's GnuPG home that must stay byte for byte as it was.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "test_support.h"
#include "zelvo/signature.h"
#include "zelvo/signature_text.h"

extern char** environ;

namespace zelvo::signature {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::int64_t kDay = 24 * 60 * 60;
const std::string kList =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  file.iso\n"
    "- 5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9  -dash.iso\n";

// Runs gpg with `arguments` (stdin /dev/null, output to a log); true on exit 0.
bool Gpg(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<std::string> all = {ZELVO_GPG, "--batch", "--no-tty", "--passphrase", ""};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& each : all) argv.push_back(each.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The keys: made once, in a signing home; the user's home holds the public
// keys of Alice, Carol (revoked) and Dave (expired), not Bob's.
struct Keys {
  TempDir dir;
  std::string signer_home = dir / "signer";
  std::string user_home = dir / "user";
  std::string log = dir / "gpg.log";
  std::map<std::string, std::string> fingerprint;  // by name
  std::string carol_signature;                     // made before Carol's key was revoked
  std::string carol_clear_signed;
  std::string dave_signature;  // made before Dave's key expired
  std::int64_t dave_expires = 0;

  bool Sign(const std::string& who, const std::vector<std::string>& how, const std::string& in,
            const std::string& out, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--homedir", signer_home, "--yes", "-u",
                                          fingerprint.at(who)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), how.begin(), how.end());
    arguments.insert(arguments.end(), {"-o", out, in});
    return Gpg(arguments, log);
  }

  std::string Fingerprint(const std::string& mail) {
    const std::string colons = dir / "colons";
    ::unlink(colons.c_str());
    Gpg({"--homedir", signer_home, "--with-colons", "--list-keys", mail}, colons);
    std::istringstream lines(ReadFile(colons));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("fpr:", 0) == 0) return line.substr(12, 40);
    }
    return "";
  }

  bool Make() {
    ::mkdir(signer_home.c_str(), 0700);
    ::mkdir(user_home.c_str(), 0700);
    const std::int64_t now = std::time(nullptr);
    const std::string then = std::to_string(now - 10 * kDay) + "!";
    const std::vector<std::string> past = {"--faked-system-time", then};
    struct Person {
      const char* name;
      const char* uid;
      const char* expiry;
      bool in_the_past;
    } people[] = {
        {"alice", "Alice <alice@example.org>", "1y", false},
        {"bob", "Bob <bob@example.org>", "1y", false},
        {"carol", "Carol <carol@example.org>", "1y", false},
        {"dave", "Dave <dave@example.org>", "1d", true},
    };
    for (const Person& person : people) {
      std::vector<std::string> arguments = {"--homedir", signer_home};
      if (person.in_the_past) arguments.insert(arguments.end(), past.begin(), past.end());
      arguments.insert(arguments.end(),
                       {"--quick-gen-key", person.uid, "ed25519", "sign", person.expiry});
      if (!Gpg(arguments, log)) return false;
      fingerprint[person.name] = Fingerprint(
          std::string(person.uid)
              .substr(std::string(person.uid).find('<') + 1,
                      std::string(person.uid).find('>') - std::string(person.uid).find('<') - 1));
      if (fingerprint[person.name].size() != 40) return false;
    }
    dave_expires = now - 9 * kDay;  // quick-gen-key's 1d from the faked time
    WriteFile(dir / "list", kList);
    carol_signature = dir / "carol.sig";
    carol_clear_signed = dir / "carol.clear";
    dave_signature = dir / "dave.sig";
    if (!Sign("carol", {"--detach-sign"}, dir / "list", carol_signature) ||
        !Sign("carol", {"--clearsign"}, dir / "list", carol_clear_signed) ||
        !Sign("dave", {"--detach-sign"}, dir / "list", dave_signature, past)) {
      return false;
    }
    // Carol's key is revoked with the certificate gpg made for it.
    const std::string certificate =
        ReadFile(signer_home + "/openpgp-revocs.d/" + fingerprint["carol"] + ".rev");
    const std::size_t armor = certificate.find(":-----BEGIN");
    if (armor == std::string::npos) return false;
    WriteFile(dir / "carol.rev", certificate.substr(armor + 1));
    if (!Gpg({"--homedir", signer_home, "--import", dir / "carol.rev"}, log)) return false;
    for (const char* name : {"alice", "bob", "carol", "dave"}) {
      const std::string file = dir / (std::string(name) + ".pub");
      if (!Gpg({"--homedir", signer_home, "--export", "-o", file, fingerprint[name]}, log)) {
        return false;
      }
    }
    if (!Gpg({"--homedir", signer_home, "--armor", "--export", "-o", dir / "alice.asc",
              fingerprint["alice"]},
             log)) {
      return false;
    }
    for (const char* name : {"alice.asc", "carol.pub", "dave.pub"}) {
      if (!Gpg({"--homedir", user_home, "--import", dir / name}, log)) return false;
    }
    return true;
  }

  ~Keys() {
    for (const std::string& home : {signer_home, user_home}) {
      const std::string command = "gpgconf --homedir '" + home + "' --kill all >/dev/null 2>&1";
      [[maybe_unused]] const int ignored = std::system(command.c_str());
    }
  }
};

Keys* keys = nullptr;

// The user's files that must never change.
std::map<std::string, std::string> UserFiles() {
  std::map<std::string, std::string> files;
  for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
    const std::string path = keys->user_home + "/" + name;
    if (testing::Exists(path)) files[name] = ReadFile(path);
  }
  return files;
}

class SignatureVerify : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys = new Keys;
    if (!keys->Make()) {
      made_ = false;
      std::cerr << ReadFile(keys->log);
    }
  }
  static void TearDownTestSuite() {
    delete keys;
    keys = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made_) << "the keys could not be made";
    user_files_ = UserFiles();
    ASSERT_TRUE(user_files_.count("pubring.kbx") == 1);
  }
  void TearDown() override { EXPECT_EQ(UserFiles(), user_files_) << "the user's keys changed"; }

  static KeySource UserKeys() {
    KeySource source;
    source.user_home = keys->user_home;
    return source;
  }
  static KeySource KeyFiles(const std::vector<std::string>& names) {
    KeySource source;
    for (const std::string& name : names) source.keyring_files.push_back(keys->dir / name);
    return source;
  }

  static bool made_;
  std::map<std::string, std::string> user_files_;
  TempDir cases_;
};
bool SignatureVerify::made_ = true;

// A list and its signature made in `dir`: the list's path and what was found.
struct Signed {
  std::string list;
  FoundSignature found;
};
using MakeSigned = std::function<Signed(const TempDir& dir)>;

Signed Detached(const TempDir& dir, const std::string& who, bool armored,
                const std::vector<std::string>& more = {}) {
  const std::string list = dir / "SHA256SUMS";
  WriteFile(list, kList);
  const std::string signature = list + (armored ? ".asc" : ".gpg");
  std::vector<std::string> how = {"--detach-sign"};
  if (armored) how.insert(how.begin(), "--armor");
  EXPECT_TRUE(keys->Sign(who, how, list, signature, more));
  return {list, {armored ? SignatureForm::kArmored : SignatureForm::kBinary, signature}};
}

Signed ClearSigned(const TempDir& dir, const std::string& who) {
  const std::string text = dir / "text";
  WriteFile(text, kList);
  const std::string list = dir / "SHA256SUMS";
  EXPECT_TRUE(keys->Sign(who, {"--clearsign"}, text, list));
  return {list, {SignatureForm::kClearSigned, list}};
}

void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadFile(path);
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  WriteFile(path, bytes);
}

struct VerifyCase {
  const char* name;
  MakeSigned make;
  bool user_keys;  // else the key files below
  std::vector<std::string> keyring_files;
  std::vector<SignatureState> states;  // one per signature, in order
  const char* person;                  // the first signature's key, if known
  const char* reason;                  // in the first reason that is not empty
  bool expired = false;
  bool signed_text_is_list = false;  // clear-signed: the signed text is kList exactly
};

const std::vector<VerifyCase>& Cases() {
  using S = SignatureState;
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
         const std::size_t body = bytes.find("\n\n") + 2;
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
         EXPECT_TRUE(keys->Sign("alice", {"--clearsign"}, d / "evil", d / "evil.clear"));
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
         WriteFile(list, kList);
         WriteFile(list + ".sig", ReadFile(keys->dave_signature));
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
         WriteFile(list + ".sign", ReadFile(keys->carol_signature));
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
         WriteFile(list, ReadFile(keys->carol_clear_signed));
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
         return Detached(d, "alice", true, {"-u", keys->fingerprint.at("bob")});
       },
       true,
       {},
       {S::kGood, S::kNotChecked},
       "alice",
       "no public key "},
      {"two_signatures_one_revoked",
       [](const TempDir& d) {
         Signed made = Detached(d, "alice", false);
         WriteFile(made.found.path, ReadFile(made.found.path) + ReadFile(keys->carol_signature));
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
    EXPECT_EQ(each.user_keys, each.keyring_files.empty());
    Verifier verifier(each.user_keys ? UserKeys() : KeyFiles(each.keyring_files));
    ASSERT_EQ(verifier.setup_error(), "");
    const Verification verification = verifier.Verify(made.list, made.found);
    std::vector<SignatureState> states;
    std::string lines;
    for (const SignatureResult& result : verification.signatures) {
      states.push_back(result.state);
      lines += SignatureLine(result) + "\n";
    }
    EXPECT_EQ(states, each.states) << lines;
    ASSERT_FALSE(verification.signatures.empty());
    const SignatureResult& first = verification.signatures.front();
    if (each.person != nullptr) {
      EXPECT_EQ(first.fingerprint, keys->fingerprint.at(each.person)) << lines;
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
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      EXPECT_EQ(first.signer, name + " <" + each.person + "@example.org>");
    }
    EXPECT_EQ(first.key_expired_since.has_value(), each.expired) << lines;
    if (each.expired && first.key_expired_since) {
      EXPECT_NEAR(static_cast<double>(*first.key_expired_since),
                  static_cast<double>(keys->dave_expires), 120.0);
    }
    if (each.signed_text_is_list) {
      EXPECT_EQ(verification.signed_text, kList);
    }
    if (made.found.form != SignatureForm::kClearSigned) {
      EXPECT_EQ(verification.signed_text, "");
    }
    EXPECT_EQ(UserFiles(), user_files_) << "the user's keys changed";
  }
}

TEST_F(SignatureVerify, TemporaryHomeIsPrivateOfflineAndRemoved) {
  const Signed made = Detached(cases_, "alice", true);
  std::string home;
  {
    Verifier verifier(UserKeys());
    home = verifier.home();
    struct stat info {};
    ASSERT_EQ(::stat(home.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    const std::string conf = ReadFile(home + "/gpg.conf");
    for (const char* option : {"no-auto-check-trustdb", "no-auto-key-retrieve", "no-autostart"}) {
      EXPECT_NE(conf.find(std::string(option) + "\n"), std::string::npos) << option;
    }
    EXPECT_EQ(Overall(verifier.Verify(made.list, made.found).signatures), SignatureState::kGood);
    // No agent or dirmngr was started for it.
    for (const std::string& name : testing::FolderNames(home)) {
      EXPECT_EQ(name.rfind("S.", 0), std::string::npos) << name;
    }
  }
  EXPECT_FALSE(testing::Exists(home));
}

TEST_F(SignatureVerify, GnupgIsCalledOffline) {
  // A gpg that writes down how it was called, then does the work.
  const std::string calls = cases_ / "calls";
  const std::string wrapper = cases_ / "gpg";
  WriteFile(wrapper, "#!/bin/sh\necho \"$@\" >> '" + calls + "'\nexec " ZELVO_GPG " \"$@\"\n");
  ASSERT_EQ(::chmod(wrapper.c_str(), 0700), 0);
  const Signed made = Detached(cases_, "bob", false);
  KeySource source = UserKeys();
  source.gpg_program = wrapper;
  Verifier verifier(source);
  const Verification verification = verifier.Verify(made.list, made.found);
  EXPECT_EQ(Overall(verification.signatures), SignatureState::kNotChecked);
  const std::string called = ReadFile(calls);
  EXPECT_NE(called.find("--verify"), std::string::npos) << called;
  EXPECT_NE(called.find("--disable-dirmngr"), std::string::npos) << called;
  EXPECT_EQ(called.find("--auto-key-retrieve"), std::string::npos) << called;
  EXPECT_EQ(called.find("--keyserver"), std::string::npos) << called;
}

TEST_F(SignatureVerify, WithoutGnupgNothingPasses) {
  const Signed made = Detached(cases_, "alice", false);
  const std::string broken = cases_ / "broken-gpg";
  WriteFile(broken, "#!/bin/sh\nexit 2\n");
  ASSERT_EQ(::chmod(broken.c_str(), 0700), 0);
  for (const std::string& program : {cases_ / "no-such-gpg", broken, std::string("/bin/false")}) {
    SCOPED_TRACE(program);
    KeySource source = UserKeys();
    source.gpg_program = program;
    Verifier verifier(source);
    EXPECT_NE(verifier.setup_error(), "");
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
    source.keyring_files = {keys->dir / "alice.pub", each.file};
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
  EXPECT_EQ(verifier.setup_error(), "");
  const Verification verification = verifier.Verify(made.list, made.found);
  ASSERT_EQ(verification.signatures.size(), 1u);
  EXPECT_NE(verification.signatures[0].reason.find("no public key"), std::string::npos);
  EXPECT_FALSE(testing::Exists(none));
}

}  // namespace
}  // namespace zelvo::signature
