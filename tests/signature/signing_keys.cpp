/*
 * Builds the test keys by running gpg as a child process in two scratch homes, one that signs and
 * one that plays the user. Construction does all the work in a fixed order: make the keys, sign
 * the list, revoke Carol's key, export the public keys, and import some into the user's home.
 * Signing has to come before the revocation, and exporting after it, so that carol.pub carries the
 * revocation. The first step that fails ends the work and leaves ok() false, with gpg's messages
 * in the log.
 */
#include "signing_keys.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

extern char** environ;

namespace zelvo::testing {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

}  // namespace

bool RunGpg(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<std::string> all = {ZELVO_GPG, "--batch", "--no-tty", "--passphrase", ""};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, so `all` must not change or go away until the child is
  // started.
  for (std::string& each : all) argv.push_back(each.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending lets one log collect many calls; a caller that wants the output of a single call
  // must remove the file first.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The actions run in the order they are added, so standard error joins standard output only
  // after that has been pointed at the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  // Takes argv[0] as a path, without searching PATH, and returns an error number instead of
  // setting errno.
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  ::waitpid(child, &status, 0);
  // A gpg that is ended by a signal counts as failed too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string& SigningKeys::List() {
  // The second line starts with "- " on purpose. Clear-signing escapes leading dashes, so it is
  // stored as "- - 5feceb66...", and a reader must undo that to get this text back.
  static const std::string list =
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  file.iso\n"
      "- 5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9  -dash.iso\n";
  return list;
}

SigningKeys::SigningKeys() {
  ok_ = Make();
}

SigningKeys::~SigningKeys() {
  // Runs before the members are destroyed, so both homes are still there for gpgconf to find the
  // agents by.
  for (const std::string& home : {signer_home_, user_home_}) {
    const std::string command = "gpgconf --homedir '" + home + "' --kill all >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());
  }
}

std::string SigningKeys::log() const {
  return ReadFile(log_);
}

bool SigningKeys::Sign(const std::string& who, const std::vector<std::string>& how,
                       const std::string& in, const std::string& out,
                       const std::vector<std::string>& more) const {
  // "--yes" lets gpg overwrite an existing output file. An unknown name makes fingerprint() throw
  // std::out_of_range.
  std::vector<std::string> arguments = {"--homedir", signer_home_, "--yes", "-u", fingerprint(who)};
  arguments.insert(arguments.end(), more.begin(), more.end());
  arguments.insert(arguments.end(), how.begin(), how.end());
  // The input file comes last, after the options in `more` and `how`, as gpg expects options
  // before file names.
  arguments.insert(arguments.end(), {"-o", out, in});
  return RunGpg(arguments, log_);
}

std::string SigningKeys::FingerprintOf(const std::string& mail) const {
  const std::string colons = dir_ / "colons";
  ::unlink(colons.c_str());
  // RunGpg appends, so the unlink above matters: with the old listing still in place, Bob would be
  // given Alice's fingerprint.
  RunGpg({"--homedir", signer_home_, "--with-colons", "--list-keys", mail}, colons);
  std::istringstream lines(ReadFile(colons));
  for (std::string line; std::getline(lines, line);) {
    // The fingerprint is the tenth field of an "fpr" record: "fpr" and nine colons make 12
    // characters, and 40 hex digits follow, so 52 is the shortest usable line. The first such line
    // belongs to the primary key.
    if (line.rfind("fpr:", 0) == 0 && line.size() >= 52) return line.substr(12, 40);
  }
  return "";
}

std::map<std::string, std::string> SigningKeys::UserFiles() const {
  std::map<std::string, std::string> files;
  for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
    const std::string path = user_home_ + "/" + name;
    // Absent files are left out of the map, so one that appears later changes the result just as
    // an edited one does.
    if (Exists(path)) files[name] = ReadFile(path);
  }
  return files;
}

bool SigningKeys::Make() {
  ::mkdir(signer_home_.c_str(), 0700);
  ::mkdir(user_home_.c_str(), 0700);
  const std::int64_t now = std::time(nullptr);
  // Dave's key is made ten days ago, valid for one day, and signs then.
  const std::vector<std::string> past = {"--faked-system-time",
                                         std::to_string(now - 10 * kDay) + "!"};
  const struct {
    const char* name;
    const char* mail;
    const char* expiry;
    bool in_the_past;
  } people[] = {
      {"alice", "alice@example.org", "1y", false},
      {"bob", "bob@example.org", "1y", false},
      {"carol", "carol@example.org", "1y", false},
      {"dave", "dave@example.org", "1d", true},
  };
  for (const auto& person : people) {
    std::string uid = person.name;
    uid[0] = static_cast<char>(uid[0] - 'a' + 'A');
    uid += " <" + std::string(person.mail) + ">";
    std::vector<std::string> arguments = {"--homedir", signer_home_};
    if (person.in_the_past) arguments.insert(arguments.end(), past.begin(), past.end());
    arguments.insert(arguments.end(), {"--quick-gen-key", uid, "ed25519", "sign", person.expiry});
    if (!RunGpg(arguments, log_)) return false;
    fingerprints_[person.name] = FingerprintOf(person.mail);
    // FingerprintOf returns an empty string when it finds nothing, which is caught here.
    if (fingerprints_[person.name].size() != 40) return false;
  }
  // Created ten days ago and valid for one: -10 + 1 = -9 days.
  dave_expires_ = now - 9 * kDay;
  const std::string list = dir_ / "list";
  WriteFile(list, List());
  // Dave signs under the faked time, when his key was still valid; gpg would refuse an expired
  // key.
  if (!Sign("carol", {"--detach-sign"}, list, carol_signature_) ||
      !Sign("carol", {"--clearsign"}, list, carol_clear_signed_) ||
      !Sign("dave", {"--detach-sign"}, list, dave_signature_, past)) {
    return false;
  }
  // Carol's key is revoked with the certificate gpg made for it.
  const std::string certificate =
      ReadFile(signer_home_ + "/openpgp-revocs.d/" + fingerprint("carol") + ".rev");
  const std::size_t armor = certificate.find(":-----BEGIN");
  if (armor == std::string::npos) return false;
  // gpg puts a colon before the armor of the certificate to prevent its use by accident. Starting
  // one character after the match drops that colon and the explanation above it.
  WriteFile(dir_ / "carol.rev", certificate.substr(armor + 1));
  if (!RunGpg({"--homedir", signer_home_, "--import", dir_ / "carol.rev"}, log_)) return false;
  for (const char* name : {"alice", "bob", "carol", "dave"}) {
    if (!RunGpg({"--homedir", signer_home_, "--export", "-o", KeyFile(std::string(name) + ".pub"),
                 fingerprint(name)},
                log_)) {
      return false;
    }
  }
  if (!RunGpg({"--homedir", signer_home_, "--armor", "--export", "-o", KeyFile("alice.asc"),
               fingerprint("alice")},
              log_)) {
    return false;
  }
  // Bob is left out, which is what the "no public key" cases rely on.
  for (const char* name : {"alice.asc", "carol.pub", "dave.pub"}) {
    if (!RunGpg({"--homedir", user_home_, "--import", KeyFile(name)}, log_)) return false;
  }
  return true;
}

}  // namespace zelvo::testing
