#include <openssl/err.h>
#include <openssl/evp.h>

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

// Fetches the algorithm from the default library context once per process
// (the initialisation of a function-local static is thread-safe). The fetched
// object is kept for the life of the process.
const EVP_MD* Fetch(const char* name) {
  const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md == nullptr) ERR_clear_error();
  return md;
}

const EVP_MD* FetchedMd(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kMd5: {
      static const EVP_MD* const md = Fetch("MD5");
      return md;
    }
    case DigestAlgorithm::kSha1: {
      static const EVP_MD* const md = Fetch("SHA1");
      return md;
    }
    case DigestAlgorithm::kSha224: {
      static const EVP_MD* const md = Fetch("SHA2-224");
      return md;
    }
    case DigestAlgorithm::kSha256: {
      static const EVP_MD* const md = Fetch("SHA2-256");
      return md;
    }
    case DigestAlgorithm::kSha384: {
      static const EVP_MD* const md = Fetch("SHA2-384");
      return md;
    }
    case DigestAlgorithm::kSha512: {
      static const EVP_MD* const md = Fetch("SHA2-512");
      return md;
    }
    case DigestAlgorithm::kBlake2b: {
      static const EVP_MD* const md = Fetch("BLAKE2B-512");
      return md;
    }
    default:
      return nullptr;
  }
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
