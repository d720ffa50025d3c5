/*
 * Finds the signatures of a list and has them verified on a worker thread, while the calling
 * thread keeps running the pump until the work is done. The worker fills the results and the
 * captured exception; the caller reads both after the join. An unsigned list returns at once, with
 * no thread started and no pump call.
 */
#include "modes/list_signature_check.h"

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "zelvo/signature.h"
#include "zelvo/signature_text.h"

namespace zelvo::desk {

bool IsSignedList(const std::string& list_path) {
  return !signature::FindSignatures(list_path).empty();
}

ListSignatureCheck CheckListSignatures(const std::string& list_path,
                                       const std::function<void()>& pump, int list_fd) {
  ListSignatureCheck check;
  const std::vector<signature::FoundSignature> found =
      signature::FindSignatures(list_path, AT_FDCWD, list_fd);
  if (found.empty()) return check;
  check.is_signed = true;
  std::vector<signature::SignatureResult> results;
  std::exception_ptr failure;
  std::atomic<bool> done = false;
  // GPGME blocks while gpg runs: never on the thread that draws the window.
  std::thread worker([&] {
    try {
      // Made inside the try, since an exception leaving the thread function would terminate the
      // program.
      signature::Verifier verifier(signature::KeySource{});
      for (const signature::FoundSignature& each : found) {
        signature::Verification checked = verifier.Verify(list_path, each, AT_FDCWD, list_fd);
        for (signature::SignatureResult& result : checked.signatures) {
          results.push_back(std::move(result));
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true, std::memory_order_release);
  });
  while (!done.load(std::memory_order_acquire)) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  if (failure) {
    signature::SignatureResult result;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      result.reason = error.what();
    } catch (...) {
      result.reason = "the check failed";
    }
    // A failure replaces whatever was gathered before it: if the second of three signatures
    // throws, the first one's result is dropped and a single result with the reason remains.
    results = {result};
  }
  for (const signature::SignatureResult& result : results) {
    check.lines.push_back(signature::SignatureLine(result));
  }
  check.bad = signature::Overall(results) == signature::SignatureState::kBad;
  return check;
}

}  // namespace zelvo::desk
