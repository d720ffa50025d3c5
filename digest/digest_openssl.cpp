#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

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

// The crypto library's names of the algorithms it computes for us.
constexpr const char* kEvpNames[] = {
    "MD5",      "SHA1",     "SHA2-224", "SHA2-256", "SHA2-384",     "SHA2-512",     "BLAKE2B-512",
    "SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "SHA2-512/224", "SHA2-512/256",
};

// Fetches each algorithm from the default library context once per process
// (the initialisation of a function-local static is thread-safe). The fetched
// objects are kept for the life of the process. Null for a name not above, or
// one the library does not provide.
const EVP_MD* FetchedMd(std::string_view name) {
  static const std::array<const EVP_MD*, std::size(kEvpNames)> mds = [] {
    std::array<const EVP_MD*, std::size(kEvpNames)> fetched{};
    for (std::size_t i = 0; i < fetched.size(); ++i) fetched[i] = Fetch(kEvpNames[i]);
    return fetched;
  }();
  for (std::size_t i = 0; i < mds.size(); ++i) {
    if (name == kEvpNames[i]) return mds[i];
  }
  return nullptr;
}

class EvpState final : public Digest::State {
 public:
  explicit EvpState(std::string_view name) : context_(EVP_MD_CTX_new()) {
    const EVP_MD* md = FetchedMd(name);
    if (md == nullptr) {
      EVP_MD_CTX_free(context_);
      throw DigestError("the crypto library does not provide " + std::string(name));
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

std::unique_ptr<Digest::State> MakeEvpState(std::string_view evp_name) {
  return std::make_unique<EvpState>(evp_name);
}

}  // namespace zelvo::detail
