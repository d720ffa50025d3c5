// OpenPGP keys made with gpg for tests, once per test suite: ed25519 keys
// without passphrases in a signing home of their own, and a stand-in for the
// user's GnuPG home holding some of their public keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace zelvo::testing {

// Runs gpg in batch mode with `arguments` (standard input /dev/null, both
// outputs appended to `log`); true when it exits with 0.
bool RunGpg(const std::vector<std::string>& arguments, const std::string& log);

// Alice, Bob, Carol and Dave. The user's home holds the public keys of Alice,
// Carol (revoked after signing the list) and Dave (expired since, his
// signature made while the key was valid); Bob's key is only in bob.pub.
class SigningKeys {
 public:
  SigningKeys();   // makes them; ok() tells whether that worked
  ~SigningKeys();  // ends the gpg-agents the signing started
  SigningKeys(const SigningKeys&) = delete;
  SigningKeys& operator=(const SigningKeys&) = delete;

  bool ok() const { return ok_; }
  std::string log() const;  // what gpg said
  const std::string& user_home() const { return user_home_; }
  const std::string& fingerprint(const std::string& name) const { return fingerprints_.at(name); }
  // alice.pub, bob.pub, carol.pub, dave.pub (binary), alice.asc (armored).
  std::string KeyFile(const std::string& name) const { return dir_ / name; }
  // The list every prepared signature is of, its signatures made before
  // Carol's key was revoked and while Dave's was valid, and when Dave's expired.
  static const std::string& List();
  const std::string& carol_signature() const { return carol_signature_; }
  const std::string& carol_clear_signed() const { return carol_clear_signed_; }
  const std::string& dave_signature() const { return dave_signature_; }
  std::int64_t dave_expires() const { return dave_expires_; }

  // Signs `in` into `out` by `who`, with gpg's options `how` ("--clearsign",
  // "--detach-sign", "--armor") and `more`.
  bool Sign(const std::string& who, const std::vector<std::string>& how, const std::string& in,
            const std::string& out, const std::vector<std::string>& more = {}) const;

  // The files of the user's home that must never change, by name.
  std::map<std::string, std::string> UserFiles() const;

 private:
  bool Make();
  std::string FingerprintOf(const std::string& mail) const;

  TempDir dir_;
  std::string signer_home_ = dir_ / "signer";
  std::string user_home_ = dir_ / "user";
  std::string log_ = dir_ / "gpg.log";
  std::map<std::string, std::string> fingerprints_;
  std::string carol_signature_ = dir_ / "carol.sig";
  std::string carol_clear_signed_ = dir_ / "carol.clear";
  std::string dave_signature_ = dir_ / "dave.sig";
  std::int64_t dave_expires_ = 0;
  bool ok_ = false;
};

}  // namespace zelvo::testing
