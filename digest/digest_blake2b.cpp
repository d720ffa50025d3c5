#include <blake2.h>

#include <string>

#include "digest_state.h"

namespace zelvo::detail {
namespace {

// libb2 takes the digest's length as a parameter of the hash (BLAKE2b-256 is
// not the first half of BLAKE2b-512), as b2sum -l does.
class Blake2bState final : public Digest::State {
 public:
  explicit Blake2bState(std::size_t bytes) : bytes_(bytes) {
    if (bytes_ == 0 || bytes_ > BLAKE2B_OUTBYTES || blake2b_init(&state_, bytes_) != 0) {
      throw DigestError("BLAKE2b cannot give a digest of " + std::to_string(bytes_) + " bytes");
    }
  }
  void Update(const void* data, std::size_t size) override {
    if (blake2b_update(&state_, static_cast<const std::uint8_t*>(data), size) != 0) {
      throw DigestError("blake2b_update failed");
    }
  }
  DigestBytes Final() override {
    DigestBytes out(bytes_);
    if (blake2b_final(&state_, out.data(), bytes_) != 0) throw DigestError("blake2b_final failed");
    return out;
  }

 private:
  blake2b_state state_;
  std::size_t bytes_;
};

}  // namespace

std::unique_ptr<Digest::State> MakeBlake2bState(const DigestInfo& row) {
  return std::make_unique<Blake2bState>(row.size);
}

}  // namespace zelvo::detail
