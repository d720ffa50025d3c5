#include <blake3.h>

#include "digest_state.h"

namespace zelvo::detail {
namespace {

// The library picks its widest vector code on the first compression and keeps
// the choice in a plain global. One hash made under a function-local static's
// thread-safe initialisation makes that choice before any two threads can.
void ChooseVectorCodeOnce() {
  static const bool chosen = [] {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    std::uint8_t out[BLAKE3_OUT_LEN];
    blake3_hasher_finalize(&hasher, out, sizeof out);
    return true;
  }();
  (void)chosen;
}

class Blake3State final : public Digest::State {
 public:
  Blake3State() {
    ChooseVectorCodeOnce();
    blake3_hasher_init(&hasher_);
  }
  void Update(const void* data, std::size_t size) override {
    blake3_hasher_update(&hasher_, data, size);
  }
  DigestBytes Final() override {
    DigestBytes out(BLAKE3_OUT_LEN);
    blake3_hasher_finalize(&hasher_, out.data(), out.size());
    return out;
  }

 private:
  blake3_hasher hasher_;
};

}  // namespace

std::unique_ptr<Digest::State> MakeBlake3State(const DigestInfo&) {
  return std::make_unique<Blake3State>();
}

}  // namespace zelvo::detail
