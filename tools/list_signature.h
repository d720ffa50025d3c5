// sfvverify's check of each checksum list's OpenPGP signature, after the
// list's heading and before its files: one line per signature, and what the
// signatures decide for the run.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "verify_options.h"
#include "zelvo/signature.h"

namespace zelvo {

// What one list's signatures said.
struct ListSignatureOutcome {
  std::vector<signature::SignatureResult> results;  // empty: the list has no signature
  signature::SignatureState overall = signature::SignatureState::kNotChecked;
};

class ListSignatures {
 public:
  ListSignatures(console::Console& out, const VerifyOptions& options);

  // Checks every signature found for the list at `path` (as it is opened
  // now), named `shown` in the -q lines. The keys are set up for this list
  // and removed again before its files are read, so that a run stopped by a
  // signal leaves no temporary GnuPG home behind.
  // With --json nothing is printed: the caller writes the outcome. A
  // relative `path` is found in the open folder `folder`; `list_fd`, when
  // given, is the list opened already (signature::FindSignatures).
  ListSignatureOutcome Check(const std::string& path, const std::string& shown,
                             int folder = AT_FDCWD, int list_fd = -1);

  // A list's signature was BAD: the run fails whatever its files say.
  bool bad() const { return bad_; }
  // --require-signature, and a list without a good signature.
  bool unproven() const { return unproven_; }
  // Lines -q prints were printed (BAD, not checked, none).
  bool findings() const { return findings_; }

 private:
  void Say(const std::string& line, const std::string& quiet_line);

  console::Console& out_;
  const bool quiet_;
  const bool silent_;
  const bool required_;
  const std::vector<std::string> keyring_files_;
  bool bad_ = false;
  bool unproven_ = false;
  bool findings_ = false;
};

}  // namespace zelvo
