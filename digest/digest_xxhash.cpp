#include <xxhash.h>
#if ZELVO_XXH_DISPATCH
// Only the explicit *_dispatch names are called; the header's renaming of the
// plain entry points stays off.
#define XXH_DISPATCH_DISABLE_REPLACE 1
#include <xxh_x86dispatch.h>
#endif

#include <iterator>
#include <new>
#include <string_view>

#include "digest_state.h"

namespace zelvo::detail {
namespace {

void Check(XXH_errorcode code) {
  if (code != XXH_OK) throw DigestError("xxHash failed");
}

// A canonical (big-endian) value's bytes.
template <typename Canonical>
DigestBytes Bytes(const Canonical& canonical) {
  return DigestBytes(std::begin(canonical.digest), std::end(canonical.digest));
}

template <typename T>
T* Created(T* state) {
  if (state == nullptr) throw std::bad_alloc();
  return state;
}

class Xxh32State final : public Digest::State {
 public:
  Xxh32State() : state_(Created(XXH32_createState())) { Check(XXH32_reset(state_, 0)); }
  ~Xxh32State() override { XXH32_freeState(state_); }
  Xxh32State(const Xxh32State&) = delete;
  Xxh32State& operator=(const Xxh32State&) = delete;
  void Update(const void* data, std::size_t size) override {
    Check(XXH32_update(state_, data, size));
  }
  DigestBytes Final() override {
    XXH32_canonical_t canonical;
    XXH32_canonicalFromHash(&canonical, XXH32_digest(state_));
    return Bytes(canonical);
  }

 private:
  XXH32_state_t* state_;
};

class Xxh64State final : public Digest::State {
 public:
  Xxh64State() : state_(Created(XXH64_createState())) { Check(XXH64_reset(state_, 0)); }
  ~Xxh64State() override { XXH64_freeState(state_); }
  Xxh64State(const Xxh64State&) = delete;
  Xxh64State& operator=(const Xxh64State&) = delete;
  void Update(const void* data, std::size_t size) override {
    Check(XXH64_update(state_, data, size));
  }
  DigestBytes Final() override {
    XXH64_canonical_t canonical;
    XXH64_canonicalFromHash(&canonical, XXH64_digest(state_));
    return Bytes(canonical);
  }

 private:
  XXH64_state_t* state_;
};

// XXH3 in its 64-bit and 128-bit widths share one state type.
class Xxh3State final : public Digest::State {
 public:
  explicit Xxh3State(bool wide) : state_(Created(XXH3_createState())), wide_(wide) {
    Check(wide_ ? XXH3_128bits_reset(state_) : XXH3_64bits_reset(state_));
  }
  ~Xxh3State() override { XXH3_freeState(state_); }
  Xxh3State(const Xxh3State&) = delete;
  Xxh3State& operator=(const Xxh3State&) = delete;
  void Update(const void* data, std::size_t size) override {
#if ZELVO_XXH_DISPATCH
    Check(wide_ ? XXH3_128bits_update_dispatch(state_, data, size)
                : XXH3_64bits_update_dispatch(state_, data, size));
#else
    Check(wide_ ? XXH3_128bits_update(state_, data, size) : XXH3_64bits_update(state_, data, size));
#endif
  }
  DigestBytes Final() override {
    if (wide_) {
      XXH128_canonical_t canonical;
      XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
      return Bytes(canonical);
    }
    XXH64_canonical_t canonical;
    XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(state_));
    return Bytes(canonical);
  }

 private:
  XXH3_state_t* state_;
  bool wide_;
};

}  // namespace

std::unique_ptr<Digest::State> MakeXxhState(const DigestInfo& row) {
  const std::string_view variant = row.backend_name;
  if (variant == "XXH32") return std::make_unique<Xxh32State>();
  if (variant == "XXH64") return std::make_unique<Xxh64State>();
  if (variant == "XXH3_64") return std::make_unique<Xxh3State>(false);
  if (variant == "XXH3_128") return std::make_unique<Xxh3State>(true);
  throw DigestError("libxxhash has no " + row.backend_name);
}

bool XxhUsesDispatch() {
  return ZELVO_XXH_DISPATCH != 0;
}

}  // namespace zelvo::detail
