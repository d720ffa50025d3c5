#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "digest_state.h"

namespace zelvo::detail {
namespace {

std::string OpenSslErrorText(const char* what) {
  std::string text = what;
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

const EVP_MD* Fetch(const char* name) {
  const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md == nullptr) ERR_clear_error();
  return md;
}

// The crypto library's names of the algorithms it computes for us, in the
// order of DigestAlgorithm.
constexpr const char* kEvpNames[] = {"MD5",      "SHA1",     "SHA2-224",   "SHA2-256",
                                     "SHA2-384", "SHA2-512", "BLAKE2B-512"};
static_assert(std::size(kEvpNames) == static_cast<std::size_t>(DigestAlgorithm::kBlake2b) + 1);

// Fetches the algorithms from the default library context once per process
// (the initialisation of a function-local static is thread-safe). The fetched
// objects are kept for the life of the process.
const EVP_MD* FetchedMd(DigestAlgorithm algorithm) {
  static const std::array<const EVP_MD*, std::size(kEvpNames)> mds = [] {
    std::array<const EVP_MD*, std::size(kEvpNames)> fetched{};
    for (std::size_t i = 0; i < fetched.size(); ++i) fetched[i] = Fetch(kEvpNames[i]);
    return fetched;
  }();
  const auto index = static_cast<std::size_t>(algorithm);
  return index < mds.size() ? mds[index] : nullptr;
}

class EvpState final : public Digest::State {
 public:
  explicit EvpState(DigestAlgorithm algorithm) : context_(EVP_MD_CTX_new()) {
    const EVP_MD* md = FetchedMd(algorithm);
    if (md == nullptr) {
      throw DigestError(std::string("the crypto library does not provide ") +
                        std::string(DigestName(algorithm)));
    }
    if (context_ == nullptr || EVP_DigestInit_ex(context_, md, nullptr) != 1) {
      EVP_MD_CTX_free(context_);
      throw DigestError(OpenSslErrorText("EVP_DigestInit_ex failed"));
    }
  }
  ~EvpState() override { EVP_MD_CTX_free(context_); }
  EvpState(const EvpState&) = delete;
  EvpState& operator=(const EvpState&) = delete;

  void Update(const void* data, std::size_t size) override {
    if (size != 0 && EVP_DigestUpdate(context_, data, size) != 1) {
      throw DigestError(OpenSslErrorText("EVP_DigestUpdate failed"));
    }
  }
  void Final(std::uint8_t* out) override {
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, out, &length) != 1) {
      throw DigestError(OpenSslErrorText("EVP_DigestFinal_ex failed"));
    }
  }

 private:
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Digest::State> MakeEvpState(DigestAlgorithm algorithm) {
  return std::make_unique<EvpState>(algorithm);
}

}  // namespace zelvo::detail
