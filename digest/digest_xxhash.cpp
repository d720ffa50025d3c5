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

// XXH32 and XXH64: one state type each, the same calls on it.
template <typename Calls>
class ClassicState final : public Digest::State {
 public:
  ClassicState() : state_(Created(Calls::kCreate())) { Check(Calls::kReset(state_, 0)); }
  ~ClassicState() override { Calls::kFree(state_); }
  ClassicState(const ClassicState&) = delete;
  ClassicState& operator=(const ClassicState&) = delete;
  void Update(const void* data, std::size_t size) override {
    Check(Calls::kUpdate(state_, data, size));
  }
  DigestBytes Final() override {
    typename Calls::Canonical canonical;
    Calls::kCanonical(&canonical, Calls::kDigest(state_));
    return Bytes(canonical);
  }

 private:
  typename Calls::State* state_;
};

struct Xxh32Calls {
  using State = XXH32_state_t;
  using Canonical = XXH32_canonical_t;
  static constexpr auto kCreate = &XXH32_createState;
  static constexpr auto kFree = &XXH32_freeState;
  static constexpr auto kReset = &XXH32_reset;
  static constexpr auto kUpdate = &XXH32_update;
  static constexpr auto kDigest = &XXH32_digest;
  static constexpr auto kCanonical = &XXH32_canonicalFromHash;
};

struct Xxh64Calls {
  using State = XXH64_state_t;
  using Canonical = XXH64_canonical_t;
  static constexpr auto kCreate = &XXH64_createState;
  static constexpr auto kFree = &XXH64_freeState;
  static constexpr auto kReset = &XXH64_reset;
  static constexpr auto kUpdate = &XXH64_update;
  static constexpr auto kDigest = &XXH64_digest;
  static constexpr auto kCanonical = &XXH64_canonicalFromHash;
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
  if (variant == "XXH32") return std::make_unique<ClassicState<Xxh32Calls>>();
  if (variant == "XXH64") return std::make_unique<ClassicState<Xxh64Calls>>();
  if (variant == "XXH3_64") return std::make_unique<Xxh3State>(false);
  if (variant == "XXH3_128") return std::make_unique<Xxh3State>(true);
  throw DigestError("libxxhash has no " + row.backend_name);
}

bool XxhUsesDispatch() {
  return ZELVO_XXH_DISPATCH != 0;
}

}  // namespace zelvo::detail
