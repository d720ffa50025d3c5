// Checking signatures through GPGME. The only file that includes <gpgme.h>.
#include <gpgme.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "gnupg_home.h"
#include "signature_files.h"
#include "signature_judge.h"
#include "zelvo/signature.h"

namespace zelvo::signature {
namespace {

// GPGME's start. It would set SIGPIPE to be ignored for the whole process,
// which changes how the tools end on a closed pipe; the disposition is put
// back, and each operation blocks SIGPIPE in its own thread instead.
const char* GpgmeVersion() {
  // The static's initializer runs once, even with several threads calling. A null result stays
  // null, and `SetUp` turns it into the setup error.
  static const char* const version = [] {
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    // This call also initializes the library, so it has to come before a context is made.
    const char* found = gpgme_check_version(nullptr);
    ::sigaction(SIGPIPE, &before, nullptr);
    return found;
  }();
  return version;
}

// While GPGME writes to gpg's pipes, a gpg that went away must give EPIPE, not
// end the program: SIGPIPE is blocked in this thread, and one raised meanwhile
// is taken off before the block is lifted.
class PipeSignalBlock {
 public:
  // Blocks first and looks for a pending signal second, so that `was_pending_` tells an older
  // SIGPIPE from one raised by the work that follows.
  PipeSignalBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalBlock() {
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending before belongs to someone else and is left to be delivered when
    // the mask is restored.
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      // A zero timeout makes `sigtimedwait` take the signal if it is there and return at once if
      // it is not. This must happen before the mask is restored, or the signal would be delivered
      // then.
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t before_{};
  bool was_pending_ = false;
};

// GPGME's handle types are pointers to structs, so the smart pointers name the struct and these
// deleters call the matching release function.
struct ContextRelease {
  void operator()(gpgme_ctx_t context) const { gpgme_release(context); }
};
using Context = std::unique_ptr<gpgme_context, ContextRelease>;
struct DataRelease {
  void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
using Data = std::unique_ptr<gpgme_data, DataRelease>;
struct KeyRelease {
  void operator()(gpgme_key_t key) const { gpgme_key_unref(key); }
};
using Key = std::unique_ptr<_gpgme_key, KeyRelease>;

// GnuPG's text for `error` (the thread-safe form).
std::string ErrorText(gpgme_error_t error) {
  // A message too long for the buffer is cut, still with its terminating zero.
  char text[256] = "";
  gpgme_strerror_r(error, text, sizeof text);
  return text;
}

// A part of an open file as GPGME data, read by pread: the bytes of the file
// up to its size at open and no further, whatever is appended meanwhile.
struct RangeSource {
  // Borrowed: the file and this struct must outlive the GPGME data object that reads through them.
  const OpenFile* file;
  ByteRange range;
  std::int64_t position;  // from range.begin
};

ssize_t RangeRead(void* handle, void* buffer, size_t size) {
  auto& source = *static_cast<RangeSource*>(handle);
  // For the range [3, 103) at position 90, 10 bytes are left, so a request for 4096 reads 10. A
  // seek beyond the end makes this negative, which the next line answers as end of data.
  const std::int64_t left = source.range.end - source.range.begin - source.position;
  if (left <= 0 || size == 0) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, size));
  for (;;) {
    const ssize_t got = ::pread(source.file->fd(), buffer, want,
                                static_cast<off_t>(source.range.begin + source.position));
    if (got < 0 && errno == EINTR) continue;
    // The position is kept here because `pread` does not move the descriptor's own offset. A
    // duplicate of the caller's `list_fd` shares that offset, so the caller's reading place stays
    // where it was.
    if (got > 0) source.position += got;
    // Short reads are passed on as they are, as is 0 when the file has shrunk; on -1 `errno` holds
    // the cause.
    return got;
  }
}

// Offsets count from the start of the range, not of the file. With a length of 100, SEEK_END and
// -10 lead to position 90; SEEK_SET takes the offset unchanged.
off_t RangeSeek(void* handle, off_t offset, int whence) {
  auto& source = *static_cast<RangeSource*>(handle);
  const std::int64_t length = source.range.end - source.range.begin;
  std::int64_t to = offset;
  if (whence == SEEK_CUR) to += source.position;
  if (whence == SEEK_END) to += length;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  // A position past the end is accepted here; `RangeRead` then reports end of data.
  source.position = to;
  return static_cast<off_t>(to);
}

// The order is read, write, seek, release. There is no release callback because the source lives
// on the stack of the function that starts the operation.
gpgme_data_cbs kRangeCallbacks{RangeRead, nullptr, RangeSeek, nullptr};

// GnuPG's output, the signed text of a clear-signed list, kept in a string
// of at most `limit` bytes.
struct TextSink {
  std::string* text;
  std::size_t limit;
};

ssize_t TextWrite(void* handle, const void* buffer, size_t size) {
  auto& sink = *static_cast<TextSink*>(handle);
  // Written as a subtraction so that it cannot overflow: the text never exceeds the limit, so the
  // difference is never negative. With a limit of 100 and 90 bytes held, 10 more fit and 11 are
  // refused whole.
  if (size > sink.limit - sink.text->size()) {
    errno = EFBIG;
    return -1;
  }
  sink.text->append(static_cast<const char*>(buffer), size);
  return static_cast<ssize_t>(size);
}

gpgme_data_cbs kTextCallbacks{nullptr, TextWrite, nullptr, nullptr};

std::string_view ValidityName(gpgme_validity_t validity) {
  switch (validity) {
    case GPGME_VALIDITY_UNKNOWN:
      return "unknown";
    case GPGME_VALIDITY_UNDEFINED:
      return "undefined";
    case GPGME_VALIDITY_NEVER:
      return "never";
    case GPGME_VALIDITY_MARGINAL:
      return "marginal";
    case GPGME_VALIDITY_FULL:
      return "full";
    case GPGME_VALIDITY_ULTIMATE:
      return "ultimate";
  }
  // Reached for a value outside the enumeration.
  return "unknown";
}

GnupgVerdict VerdictOf(gpgme_error_t status) {
  // `gpgme_err_code` drops the part of the value that names the error's source, so that the code
  // alone is compared.
  switch (gpgme_err_code(status)) {
    case GPG_ERR_NO_ERROR:
      return GnupgVerdict::kValid;
    case GPG_ERR_KEY_EXPIRED:
      return GnupgVerdict::kKeyExpired;
    case GPG_ERR_CERT_REVOKED:
      return GnupgVerdict::kKeyRevoked;
    case GPG_ERR_BAD_SIGNATURE:
      return GnupgVerdict::kBadSignature;
    case GPG_ERR_NO_PUBKEY:
      return GnupgVerdict::kNoPublicKey;
    default:
      return GnupgVerdict::kOther;
  }
}

// The signer's name and the key's expiry, from the local keyring.
void AddKeyFacts(gpgme_ctx_t context, GnupgSignature& signature) {
  gpgme_key_t found = nullptr;
  // Without a fingerprint or a key in the home the signature keeps its verdict and an empty
  // signer, and `Judge` then names the key by fingerprint. The final 0 asks for the public key.
  if (signature.fingerprint.empty() ||
      gpgme_get_key(context, signature.fingerprint.c_str(), &found, 0) != 0 || found == nullptr) {
    return;
  }
  const Key key(found);
  // Kept before the next line puts the primary key's fingerprint in its place; the loop over the
  // subkeys needs the one that signed.
  const std::string signing = signature.fingerprint;
  if (key->fpr != nullptr) signature.fingerprint = key->fpr;
  // The first user id is the fallback when each one is revoked or invalid.
  gpgme_user_id_t chosen = key->uids;
  for (gpgme_user_id_t uid = key->uids; uid != nullptr; uid = uid->next) {
    if (!uid->revoked && !uid->invalid) {
      chosen = uid;
      break;
    }
  }
  if (chosen != nullptr) {
    const std::string name = chosen->name != nullptr ? chosen->name : "";
    const std::string mail = chosen->email != nullptr ? chosen->email : "";
    // With either part missing, the whole user id text is used as it stands.
    if (!name.empty() && !mail.empty()) {
      signature.signer = name + " <" + mail + ">";
    } else {
      signature.signer = chosen->uid != nullptr ? chosen->uid : "";
    }
  }
  // Revocation overrides what the signature check said, so a signature that verifies still ends as
  // BAD. `kNoPublicKey` is left alone and keeps its own reason.
  if (key->revoked && signature.verdict != GnupgVerdict::kNoPublicKey) {
    signature.verdict = GnupgVerdict::kKeyRevoked;
  }
  // Keeps the earlier date: a primary key expiring at 2000 and a signing subkey at 1500 give 1500.
  // Zero means no expiry and is skipped.
  const auto note_expiry = [&](gpgme_subkey_t subkey) {
    if (subkey == nullptr || subkey->expires <= 0) return;
    if (!signature.key_expires || subkey->expires < *signature.key_expires) {
      signature.key_expires = subkey->expires;
    }
  };
  note_expiry(key->subkeys);  // the primary key
  // The list starts with the primary key, so that one may be noted twice, which changes nothing.
  // Other subkeys count only when they made this signature.
  for (gpgme_subkey_t subkey = key->subkeys; subkey != nullptr; subkey = subkey->next) {
    const std::string fingerprint = subkey->fpr != nullptr ? subkey->fpr : "";
    const std::string id = subkey->keyid != nullptr ? subkey->keyid : "";
    // GPGME may give a key id instead of a fingerprint for a signature, so both are compared.
    if (fingerprint == signing || (!id.empty() && id == signing)) {
      note_expiry(subkey);
      if (subkey->revoked && signature.verdict != GnupgVerdict::kNoPublicKey) {
        signature.verdict = GnupgVerdict::kKeyRevoked;
      }
    }
  }
}

// Carries one result with the reason, so that a check that could not run still has something to
// report.
Verification NotChecked(std::string reason) {
  Verification verification;
  SignatureResult result;
  result.reason = std::move(reason);
  verification.signatures.push_back(std::move(result));
  return verification;
}

// Counts GnuPG's status lines, to tell a gpg that ran from one that did not.
// GPGME reports the end of the status lines with an empty keyword.
gpgme_error_t CountStatus(void* hook, const char* keyword, const char* /*arguments*/) {
  // `hook` is the counter handed to `MakeContext`. The end mark is not counted, since it would
  // make a silent gpg look as if it had answered.
  if (keyword != nullptr && *keyword != '\0') ++*static_cast<int*>(hook);
  return 0;
}

std::string NoAnswer(gpgme_ctx_t context) {
  const gpgme_engine_info_t engine = gpgme_ctx_get_engine_info(context);
  const std::string program =
      engine != nullptr && engine->file_name != nullptr ? engine->file_name : "gpg";
  return "GnuPG (" + program + ") is not installed or does not start";
}

std::string OperationReason(gpgme_error_t error) {
  // This error means the input held no OpenPGP data, so it gets the same words as a run that found
  // no signature.
  if (gpgme_err_code(error) == GPG_ERR_NO_DATA) return "no OpenPGP signature found";
  return "GnuPG: " + ErrorText(error);
}

}  // namespace

// What `SetUp` prepares once and the later checks share. An empty `error` after setup means the
// home is ready; otherwise it is the answer to each OpenPGP check.
struct Verifier::State {
  KeySource keys;
  bool set_up = false;
  std::optional<GnupgHome> home;
  std::string home_path;
  std::string gpg_program;
  std::string error;

  // A context for one operation on the temporary home, offline.
  Context MakeContext(std::string& why, int* status_lines) const {
    // Returns null with `why` filled on failure. The context keeps the pointer `status_lines`, so
    // the counter must live as long as the operations run on it.
    gpgme_ctx_t made = nullptr;
    gpgme_error_t failed = gpgme_new(&made);
    if (failed != 0) {
      why = "GPGME cannot start: " + ErrorText(failed);
      return nullptr;
    }
    // Owned from here on, so the early return below releases it.
    Context context(made);
    failed = gpgme_set_protocol(made, GPGME_PROTOCOL_OpenPGP);
    if (failed == 0) {
      // A null program name leaves the choice of gpg to GPGME; the home directory is set in either
      // case.
      failed = gpgme_ctx_set_engine_info(made, GPGME_PROTOCOL_OpenPGP,
                                         gpg_program.empty() ? nullptr : gpg_program.c_str(),
                                         home_path.c_str());
    }
    if (failed != 0) {
      why = "GnuPG cannot be used: " + ErrorText(failed);
      return nullptr;
    }
    gpgme_set_offline(made, 1);
    // A signature by an unknown key must end as `kNoPublicKey`, not start a fetch of that key.
    gpgme_set_ctx_flag(made, "auto-key-retrieve", "0");
    gpgme_set_keylist_mode(made, GPGME_KEYLIST_MODE_LOCAL);
    // Passes the status lines on to the callback in full; the count that tells a running gpg from
    // a missing one depends on them.
    gpgme_set_ctx_flag(made, "full-status", "1");
    gpgme_set_status_cb(made, CountStatus, status_lines);
    return context;
  }

  // A gpg that is missing or is no gpg says nothing: GPGME then reports
  // success with no signature at all. An empty signature must be answered.
  bool EngineAnswers(std::string& why) const {
    int lines = 0;
    const Context context = MakeContext(why, &lines);
    if (!context) return false;
    gpgme_data_t made = nullptr;
    // The last 0 means the buffer is not copied, which a string literal allows.
    if (gpgme_data_new_from_mem(&made, "", 0, 0) != 0) {
      why = "out of memory";
      return false;
    }
    const Data empty(made);
    {
      const PipeSignalBlock block;
      // The returned error is not used: an empty input cannot verify, and the status lines counted
      // meanwhile are the answer.
      gpgme_op_verify(context.get(), empty.get(), nullptr, nullptr);
    }
    if (lines > 0) return true;
    why = NoAnswer(context.get());
    return false;
  }

  bool Import(const std::string& path, std::string& why) const {
    std::string reason;
    const OpenFile file = OpenRegularFile(path, reason);
    if (!file.is_open()) {
      why = "cannot read the key file " + path + ": " + reason;
      return false;
    }
    int lines = 0;
    const Context context = MakeContext(why, &lines);
    if (!context) return false;
    // Declared before the data object that points to it, so it is destroyed after it. The range is
    // the whole file at its size when opened.
    RangeSource source{&file, {0, file.size()}, 0};
    gpgme_data_t made = nullptr;
    if (gpgme_data_new_from_cbs(&made, &kRangeCallbacks, &source) != 0) {
      why = "out of memory";
      return false;
    }
    const Data keys(made);
    const PipeSignalBlock block;
    const gpgme_error_t failed = gpgme_op_import(context.get(), keys.get());
    const gpgme_import_result_t result = gpgme_op_import_result(context.get());
    if (failed != 0) {
      why = "the key file " + path + " could not be read: GnuPG: " + ErrorText(failed);
      return false;
    }
    // `considered` counts the keys GnuPG looked at, including ones it already had, so a key
    // present in two files is no error.
    if (result == nullptr || result->considered == 0) {
      why = "the key file " + path + " holds no OpenPGP key";
      return false;
    }
    return true;
  }

  // Runs the verification of `signature` (over `signed_bytes` when detached;
  // else a clear-signed block of `block_size` bytes, whose text is kept).
  Verification Run(gpgme_data_t signature, gpgme_data_t signed_bytes,
                   std::int64_t block_size) const {
    if (!error.empty()) return NotChecked(error);
    std::string why;
    int lines = 0;
    const Context context = MakeContext(why, &lines);
    if (!context) return NotChecked(why);
    // The signed text is never longer than its block: one buffer of that size.
    std::string signed_text;
    // The limit stays 0 for a detached signature, where no sink is attached and the text remains
    // empty.
    TextSink sink{&signed_text, 0};
    Data plain;
    if (signed_bytes == nullptr) {
      // The block also holds the armor lines and the signature, so its size is enough for the
      // text, and reserving it spares the string from growing in steps.
      sink.limit = static_cast<std::size_t>(block_size);
      signed_text.reserve(sink.limit);
      gpgme_data_t made = nullptr;
      if (gpgme_data_new_from_cbs(&made, &kTextCallbacks, &sink) != 0) {
        return NotChecked("out of memory");
      }
      plain.reset(made);
    }

    std::vector<GnupgSignature> found;
    gpgme_error_t failed = 0;
    {
      const PipeSignalBlock block;
      failed = gpgme_op_verify(context.get(), signature, signed_bytes, plain.get());
    }
    // Tested before `failed` and the result, because a gpg that never started can look like a
    // success without signatures.
    if (lines == 0) return NotChecked(NoAnswer(context.get()));
    if (const gpgme_verify_result_t result = gpgme_op_verify_result(context.get())) {
      for (gpgme_signature_t each = result->signatures; each != nullptr; each = each->next) {
        GnupgSignature signature;
        signature.verdict = VerdictOf(each->status);
        // Filled for each signature, though `Judge` uses it only for `kOther`.
        signature.reason = "GnuPG: " + ErrorText(each->status);
        signature.fingerprint = each->fpr != nullptr ? each->fpr : "";
        signature.validity = ValidityName(each->validity);
        signature.made = static_cast<std::int64_t>(each->timestamp);
        // The summary can report a revoked key where the status gives another code; the revocation
        // wins.
        if ((each->summary & GPGME_SIGSUM_KEY_REVOKED) != 0) {
          signature.verdict = GnupgVerdict::kKeyRevoked;
        }
        // Copied out of GPGME's list into our own strings, since the key lookups below end the
        // life of that list.
        found.push_back(std::move(signature));
      }
    }
    // The verify result lives until the next operation: the keys are looked up after.
    Verification verification;
    {
      // Looking up keys runs gpg as well, so SIGPIPE is blocked again.
      const PipeSignalBlock block;
      for (GnupgSignature& signature : found) {
        AddKeyFacts(context.get(), signature);
        SignatureResult result = Judge(signature);
        // A failed operation passes nothing: only what was BAD stays.
        if (failed == 0 || result.state == SignatureState::kBad) {
          verification.signatures.push_back(std::move(result));
        }
      }
    }
    // One of these branches fills the list when it would otherwise be empty, so a caller finds at
    // least one result.
    if (failed != 0) {
      SignatureResult unchecked;
      unchecked.reason = OperationReason(failed);
      verification.signatures.push_back(std::move(unchecked));
    } else if (verification.signatures.empty()) {
      SignatureResult none;
      none.reason = "no OpenPGP signature found";
      verification.signatures.push_back(std::move(none));
    }
    // Handed over whatever the results say, so the caller has to look at the signatures before
    // using the text.
    verification.signed_text = std::move(signed_text);
    return verification;
  }
};

// Stores the key source and nothing more; the home and gpg are touched at the first call that
// needs them.
Verifier::Verifier(const KeySource& keys) : state_(std::make_unique<State>()) {
  state_->keys = keys;
}

void Verifier::SetUp() {
  State& state = *state_;
  if (state.set_up) return;
  // Set before the work starts, so a failed setup is not tried again and its error stays the
  // answer.
  state.set_up = true;
  const KeySource& keys = state.keys;
  state.gpg_program = keys.gpg_program;
  if (GpgmeVersion() == nullptr) {
    state.error = "GPGME cannot start";
    return;
  }
  state.home = GnupgHome::Make(state.error);
  if (!state.home) return;
  state.home_path = state.home->path();
  std::string why;
  // The user's own keys are copied only when no keyring file is given; given files replace them.
  if (keys.keyring_files.empty()) {
    const std::string user_home = keys.user_home.empty() ? UserGnupgHome() : keys.user_home;
    if (!state.home->CopyUserKeys(user_home, why)) {
      state.error = why;
      return;
    }
  }
  // Asked before the imports, so a missing gpg is reported as such and not as a key file that
  // cannot be read.
  if (!state.EngineAnswers(why)) {  // GnuPG missing: say so once, for every check
    state.error = why;
    return;
  }
  for (const std::string& file : keys.keyring_files) {
    // The first file that fails ends the setup, and with it the later checks: a partly filled
    // keyring is not used.
    if (!state.Import(file, why)) {
      state.error = why;
      return;
    }
  }
}

// Defined here because `State` must be complete where the smart pointer deletes it.
Verifier::~Verifier() = default;

// Runs the setup if it has not run yet; an empty text means that checks can be made.
const std::string& Verifier::setup_error() {
  SetUp();
  return state_->error;
}

// Empty when GPGME did not start or the temporary home could not be made.
const std::string& Verifier::home() {
  SetUp();
  return state_->home_path;
}

Verification Verifier::Verify(const std::string& list_path, const FoundSignature& found, int folder,
                              int list_fd) {
  // The form found earlier picks the path. The signify and `kNone` answers need no GnuPG and come
  // without running the setup.
  switch (found.form) {
    case SignatureForm::kClearSigned:
      return VerifyClearSigned(list_path, folder, list_fd);
    case SignatureForm::kArmored:
    case SignatureForm::kBinary:
      return VerifyDetached(list_path, found.path, folder, list_fd);
    case SignatureForm::kSignify:
      return NotChecked("signify is not supported");
    case SignatureForm::kNone:
      break;
  }
  return NotChecked("not a signature");
}

Verification Verifier::VerifyDetached(const std::string& list_path,
                                      const std::string& signature_path, int folder, int list_fd) {
  SetUp();
  if (!state_->error.empty()) return NotChecked(state_->error);
  std::string reason;
  const OpenFile signature_file = OpenRegularFile(signature_path, reason, folder);
  if (!signature_file.is_open()) {
    return NotChecked("cannot read " + signature_path + ": " + reason);
  }
  // Checked before the read, since the next step holds the whole signature file in memory.
  if (signature_file.size() > kMaxSignatureFileSize) {
    return NotChecked("the signature file is larger than 1 MiB");
  }
  std::string signature_bytes;
  if (!ReadAt(signature_file, 0, static_cast<std::size_t>(signature_file.size()),
              signature_bytes)) {
    return NotChecked("cannot read " + signature_path + ": " + std::strerror(errno));
  }
  const OpenFile list = OpenListFile(list_path, reason, folder, list_fd);
  if (!list.is_open()) return NotChecked("cannot read " + list_path + ": " + reason);

  gpgme_data_t made = nullptr;
  // The bytes are not copied, so `signature_bytes` must stay untouched until `Run` has returned.
  if (gpgme_data_new_from_mem(&made, signature_bytes.data(), signature_bytes.size(), 0) != 0) {
    return NotChecked("out of memory");
  }
  const Data signature(made);
  RangeSource source{&list, {0, list.size()}, 0};
  // `made` can be reused, as `signature` already owns the first object.
  if (gpgme_data_new_from_cbs(&made, &kRangeCallbacks, &source) != 0) {
    return NotChecked("out of memory");
  }
  const Data listed(made);
  // The signed bytes select the detached mode, where the block size of 0 is not used.
  return state_->Run(signature.get(), listed.get(), 0);
}

Verification Verifier::VerifyClearSigned(const std::string& list_path, int folder, int list_fd) {
  SetUp();
  if (!state_->error.empty()) return NotChecked(state_->error);
  std::string reason;
  const OpenFile list = OpenListFile(list_path, reason, folder, list_fd);
  if (!list.is_open()) return NotChecked("cannot read " + list_path + ": " + reason);
  const std::optional<ByteRange> block = ClearSignedBlock(list);
  if (!block) return NotChecked("not a clear-signed list");
  // GnuPG sees this block alone, not what stands before or after it in the file. `Run` returns the
  // text that was signed within it.
  RangeSource source{&list, *block, 0};
  gpgme_data_t made = nullptr;
  if (gpgme_data_new_from_cbs(&made, &kRangeCallbacks, &source) != 0) {
    return NotChecked("out of memory");
  }
  const Data signed_list(made);
  // The null tells `Run` to keep the signed text, with the block's length as its limit: a block
  // [3, 1003) allows 1000 bytes.
  return state_->Run(signed_list.get(), nullptr, block->end - block->begin);
}

}  // namespace zelvo::signature
