/*
 * Checks the OpenPGP signatures found for one checksum list, prints a line for each, and keeps
 * what they mean for the whole run. Check finds and verifies the signatures, passes their lines to
 * Say, and returns the results with an overall state. The flags are only ever set, so after
 * several lists they tell whether any of them was bad, unproven or worth a -q line.
 */
#include "list_signature.h"

#include <filesystem>
#include <system_error>

#include "zelvo/signature.h"
#include "zelvo/signature_text.h"

namespace zelvo {
namespace {

// Key files are named from the start directory, whatever folder a list is
// in; gpg runs in a home of its own.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> absolute;
  for (const std::string& path : paths) {
    std::error_code failed;
    const std::filesystem::path made = std::filesystem::absolute(path, failed);
    // A path that cannot be made absolute is kept as given instead of stopping the run here.
    absolute.push_back(failed ? path : made.string());
  }
  return absolute;
}

}  // namespace

ListSignatures::ListSignatures(console::Console& out, const VerifyOptions& options)
    : out_(out),
      quiet_(options.quiet),
      silent_(options.json),
      required_(options.require_signature),
      keyring_files_(AbsolutePaths(options.keyring_files)) {}

void ListSignatures::Say(const std::string& line, const std::string& quiet_line) {
  // This comes before the silent return, so findings() also counts under --json, where nothing is
  // printed. An empty quiet_line marks a line that is no finding.
  if (!quiet_line.empty()) findings_ = true;
  if (silent_) return;
  if (!quiet_) {
    out_.Line(console::Printable(line));
  } else if (!quiet_line.empty()) {
    out_.Line(console::Printable(quiet_line));
  }
}

ListSignatureOutcome ListSignatures::Check(const std::string& path, const std::string& shown,
                                           int folder, int list_fd) {
  const std::vector<signature::FoundSignature> found =
      signature::FindSignatures(path, folder, list_fd);
  if (found.empty()) {
    if (!required_) return {};
    unproven_ = true;
    Say(std::string(signature::kNoSignature), signature::QuietNoSignatureLine(shown));
    return {};
  }
  // The results outlive the block below, while the verifier and its keys end with it, before any
  // line is printed.
  std::vector<signature::SignatureResult> results;
  {
    signature::KeySource keys;
    keys.keyring_files = keyring_files_;
    signature::Verifier verifier(keys);
    for (const signature::FoundSignature& each : found) {
      signature::Verification checked = verifier.Verify(path, each, folder, list_fd);
      for (signature::SignatureResult& result : checked.signatures) {
        results.push_back(std::move(result));
      }
    }
  }
  for (const signature::SignatureResult& result : results) {
    Say(signature::SignatureLine(result), signature::QuietSignatureLine(shown, result));
  }
  const signature::SignatureState overall = signature::Overall(results);
  if (overall == signature::SignatureState::kBad) bad_ = true;
  // With a required signature, a bad one sets both flags; one that could not be checked sets only
  // this one.
  if (overall != signature::SignatureState::kGood && required_) unproven_ = true;
  return {std::move(results), overall};
}

}  // namespace zelvo
