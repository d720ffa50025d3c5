// The OpenPGP signatures of a list the desktop checks: found by content,
// checked against the user's GnuPG public keys (the desktop takes no key
// files), their lines as the console tool prints them. GnuPG runs on a
// thread of its own while the window goes on handling its events.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zelvo::desk {

struct ListSignatureCheck {
  std::vector<std::string> lines;  // one "Signature: ..." line per signature; none unsigned
  bool bad = false;                // one of them is BAD
  // Signed: clear-signed, or a detached signature beside it. Its bytes are
  // what was signed: it is never repaired.
  bool is_signed = false;
};

// Whether `list_path` is signed (clear-signed, or with a detached signature
// beside it), without checking the signature.
bool IsSignedList(const std::string& list_path);

// Checks every signature of `list_path`; `pump` is called while GnuPG works.
// `list_fd`, when given (>= 0), is the list opened already: the signature is
// checked over the bytes read from there.
ListSignatureCheck CheckListSignatures(const std::string& list_path,
                                       const std::function<void()>& pump, int list_fd = -1);

}  // namespace zelvo::desk
