// OpenPGP signatures of checksum lists: which signature belongs to a list
// (by content, never by name alone), checking it through GPGME against the
// user's public keys or given key files, and the result as data. This header
// and signature_text.h are the only way in; nothing outside signature/
// includes a GPGME header. Nothing here prints.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo::signature {

// What a file's first bytes are, as far as signatures go.
enum class SignatureForm : std::uint8_t {
  kNone,         // not a signature
  kClearSigned,  // "-----BEGIN PGP SIGNED MESSAGE-----": the list signs itself
  kArmored,      // "-----BEGIN PGP SIGNATURE-----": a detached signature
  kBinary,       // OpenPGP signature packets: a detached signature
  kSignify,      // OpenBSD signify ("untrusted comment:"): cannot be checked
};

// The form of a file that begins with `head` (its first few KiB). A UTF-8
// byte order mark and blank lines may come before an armor line.
SignatureForm FormOfText(std::string_view head);

// The names beside a list LIST that may hold its detached signature, in the
// order they are looked at: LIST.gpg, LIST.sign, LIST.asc, LIST.sig.
std::vector<std::string> DetachedSignatureNames(std::string_view list_path);

// One signature found for a list.
struct FoundSignature {
  SignatureForm form;  // never kNone
  std::string path;    // the list itself when clear-signed, else the signature file
};

// Every signature of the list at `list_path`: the list itself when it is
// clear-signed, then each of DetachedSignatureNames that is a regular file
// whose content is a signature. Files that cannot be read are left out.
// Relative paths here and below are found in the open folder `folder`.
// `list_fd`, when given (>= 0), is the list already open: it is read from
// there, not opened by its path again, so that the signature is checked over
// the bytes the list's reader reads.
std::vector<FoundSignature> FindSignatures(const std::string& list_path, int folder = AT_FDCWD,
                                           int list_fd = -1);

// Whether the file at `path` is a signature (a detached one, or signify) by
// its content: such files beside a list are not files the list forgot.
bool IsSignatureFile(const std::string& path, int folder = AT_FDCWD);

enum class SignatureState : std::uint8_t {
  kGood,        // verifies with one of the keys, key not revoked
  kBad,         // does not verify, or the key is revoked
  kNotChecked,  // cannot be checked: no key, no GnuPG, not readable as a signature ...
};

// The result of one signature.
struct SignatureResult {
  SignatureState state = SignatureState::kNotChecked;
  std::string signer;       // "NAME <MAIL>" of the key's first valid user id, if the key is known
  std::string fingerprint;  // of the primary key; the issuer's fingerprint or key id without a key
  std::string validity;   // the web of trust's view: "unknown", "marginal", "full", "ultimate" ...
  std::int64_t made = 0;  // when it was made (seconds since 1970), if known
  // Good, but its key has expired since (seconds since 1970).
  std::optional<std::int64_t> key_expired_since;
  std::string reason;  // why it is BAD or cannot be checked
};

// What a list's signatures say together: BAD when one is BAD, else good when
// one is good, else not checked (also for no signature at all).
SignatureState Overall(const std::vector<SignatureResult>& results);

// The checking of one signature found for a list.
struct Verification {
  std::vector<SignatureResult> signatures;  // one or more
  // Clear-signed lists: the signed text, dash-escaping undone, as GnuPG
  // returns it (whatever the signature's state: what the list claims); what
  // stands before or after the first signed block is not part of it. Empty
  // for detached signatures and when GnuPG returned no text.
  std::string signed_text;
};

// Where the keys come from.
struct KeySource {
  // Key files (binary or armored exports, keyrings like debian-role-keys.gpg),
  // imported into a temporary GnuPG home. Empty: the user's public keys.
  std::vector<std::string> keyring_files;
  // The user's GnuPG home when not $GNUPGHOME, else ~/.gnupg (tests).
  std::string user_home;
  // The gpg program when not GPGME's own choice (tests).
  std::string gpg_program;
};

// The largest detached signature file read (a signature is a few hundred
// bytes; a keyring's worth of signatures still fits).
inline constexpr std::int64_t kMaxSignatureFileSize = 1 << 20;

// Checks signatures offline and read-only: GnuPG runs on a temporary home
// (mode 0700, removed with the verifier) holding a copy of the user's public
// keyring and trust database, or the imported key files; it never fetches a
// key and never updates a trust database. The home is set up at the first
// check that needs GnuPG (a signify signature does not). A verifier that
// could not be set up (GnuPG missing, a key file that cannot be read) answers
// every such check with one result that cannot be checked, saying why.
// Blocking calls: run them off a user-interface thread, one at a time.
class Verifier {
 public:
  explicit Verifier(const KeySource& keys);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  // Why the set-up failed; empty when it worked. Sets up now if not yet.
  const std::string& setup_error();
  // The temporary GnuPG home (empty when the set-up failed before making it).
  const std::string& home();

  // Checks `found`, one of FindSignatures(list_path).
  // Relative paths are found in the open folder `folder`; `list_fd` as
  // FindSignatures takes it.
  Verification Verify(const std::string& list_path, const FoundSignature& found,
                      int folder = AT_FDCWD, int list_fd = -1);
  // A detached signature over the list's bytes exactly.
  Verification VerifyDetached(const std::string& list_path, const std::string& signature_path,
                              int folder = AT_FDCWD, int list_fd = -1);
  // A clear-signed list; only its first signed block is read.
  Verification VerifyClearSigned(const std::string& list_path, int folder = AT_FDCWD,
                                 int list_fd = -1);

 private:
  void SetUp();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zelvo::signature
