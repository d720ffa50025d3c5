#include "zelvo/digest.h"

#include <algorithm>

#include "digest_state.h"
#include "zelvo/crc32.h"

namespace zelvo {
namespace {

struct AlgorithmInfo {
  std::string_view name;
  std::string_view tag;
  std::size_t size;
};

constexpr AlgorithmInfo kInfo[] = {
    {"md5", "MD5", 16},         {"sha1", "SHA1", 20},     {"sha224", "SHA224", 28},
    {"sha256", "SHA256", 32},   {"sha384", "SHA384", 48}, {"sha512", "SHA512", 64},
    {"blake2b", "BLAKE2b", 64}, {"xxh32", "XXH32", 4},    {"xxh64", "XXH64", 8},
    {"xxh3", "XXH3", 8},        {"xxh128", "XXH128", 16},
};
static_assert(std::size(kInfo) == kDigestAlgorithms.size());

const AlgorithmInfo& Info(DigestAlgorithm algorithm) {
  return kInfo[static_cast<std::size_t>(algorithm)];
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsXxh(DigestAlgorithm algorithm) {
  return algorithm >= DigestAlgorithm::kXxh32;
}

}  // namespace

std::string_view DigestName(DigestAlgorithm algorithm) {
  return Info(algorithm).name;
}

std::string_view DigestTag(DigestAlgorithm algorithm) {
  return Info(algorithm).tag;
}

std::size_t DigestSize(DigestAlgorithm algorithm) {
  return Info(algorithm).size;
}

std::optional<DigestAlgorithm> DigestFromName(std::string_view name) {
  for (const DigestAlgorithm algorithm : kDigestAlgorithms) {
    if (SameIgnoringCase(name, DigestName(algorithm))) return algorithm;
  }
  return std::nullopt;
}

std::string DigestHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

namespace {

std::unique_ptr<Digest::State> MakeState(DigestAlgorithm algorithm) {
  static constexpr std::string_view kEvpNames[] = {"MD5",      "SHA1",     "SHA2-224",   "SHA2-256",
                                                   "SHA2-384", "SHA2-512", "BLAKE2B-512"};
  if (IsXxh(algorithm)) return detail::MakeXxhState(algorithm);
  return detail::MakeEvpState(kEvpNames[static_cast<std::size_t>(algorithm)]);
}

}  // namespace

Digest::Digest(DigestAlgorithm algorithm) : algorithm_(algorithm), state_(MakeState(algorithm)) {}

Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::Update(const void* data, std::size_t size) {
  if (!state_) throw DigestError("digest updated after it was finished");
  state_->Update(data, size);
}

DigestBytes Digest::Finish() {
  if (!state_) throw DigestError("digest finished twice");
  DigestBytes bytes(DigestSize(algorithm_));
  state_->Final(bytes.data());
  state_.reset();
  return bytes;
}

std::string DigestOf(DigestAlgorithm algorithm, std::string_view bytes) {
  Digest digest(algorithm);
  digest.Update(bytes);
  return digest.FinishHex();
}

DigestSet::DigestSet(std::span<const DigestAlgorithm> algorithms, bool with_crc32)
    : with_crc32_(with_crc32), crc32_(with_crc32 ? 0xFFFFFFFFu : 0) {
  for (const DigestAlgorithm algorithm : algorithms) {
    if (Result(algorithm) != nullptr) continue;
    entries_.push_back({Digest(algorithm), {}});
  }
}

void DigestSet::Update(const void* data, std::size_t size) {
  if (finished_) throw DigestError("digest set updated after it was finished");
  if (with_crc32_) crc32_ = Crc32Update(crc32_, data, size);
  for (Entry& entry : entries_) entry.digest.Update(data, size);
  size_ += size;
}

void DigestSet::Finish() {
  if (finished_) throw DigestError("digest set finished twice");
  finished_ = true;
  if (with_crc32_) crc32_ = ~crc32_;
  for (Entry& entry : entries_) entry.result = entry.digest.Finish();
}

const DigestBytes* DigestSet::Result(DigestAlgorithm algorithm) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.digest.algorithm() == algorithm;
  });
  return it == entries_.end() ? nullptr : &it->result;
}

}  // namespace zelvo
