#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstddef>
#include <string>
#include <vector>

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

// Fetches every OpenSSL row's algorithm from the default library context
// once per process (the initialisation of a function-local static is
// thread-safe), by the registry's position; nullptr where the library has
// none. The fetched objects, and the table, are kept for the life of the
// process: never destroyed, so no thread can see them go at exit.
const EVP_MD* FetchedMd(const DigestInfo& row) {
  static const std::vector<const EVP_MD*>* const mds = [] {
    auto* fetched = new std::vector<const EVP_MD*>;
    for (const DigestInfo& each : DigestRegistry()) {
      fetched->push_back(each.backend == DigestBackend::kOpenSsl ? Fetch(each.backend_name.c_str())
                                                                 : nullptr);
    }
    return fetched;
  }();
  return (*mds)[static_cast<std::size_t>(row.algorithm)];
}

class EvpState final : public Digest::State {
 public:
  explicit EvpState(const DigestInfo& row) : context_(EVP_MD_CTX_new()) {
    const EVP_MD* md = FetchedMd(row);
    if (md == nullptr) {
      EVP_MD_CTX_free(context_);
      throw DigestError(std::string("the crypto library does not provide ") +
                        std::string(row.name()));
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
  DigestBytes Final() override {
    DigestBytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, out.data(), &length) != 1) {
      throw DigestError(OpenSslErrorText("EVP_DigestFinal_ex failed"));
    }
    out.resize(length);
    return out;
  }

 private:
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Digest::State> MakeEvpState(const DigestInfo& row) {
  return std::make_unique<EvpState>(row);
}

}  // namespace zelvo::detail
