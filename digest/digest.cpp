#include "zelvo/digest.h"

#include <algorithm>
#include <string>

#include "digest_state.h"
#include "zelvo/crc32.h"

namespace zelvo {
namespace {

// The state of the library a row names.
std::unique_ptr<Digest::State> MakeState(const DigestInfo& row) {
  switch (row.backend) {
    case DigestBackend::kOpenSsl:
      return detail::MakeEvpState(row);
    case DigestBackend::kXxhash:
      return detail::MakeXxhState(row);
    case DigestBackend::kLibb2:
      return detail::MakeBlake2bState(row);
    case DigestBackend::kBlake3:
      return detail::MakeBlake3State(row);
  }
  throw DigestError("no library computes " + std::string(row.name()));
}

}  // namespace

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

Digest::Digest(DigestAlgorithm algorithm)
    : algorithm_(algorithm), state_(MakeState(DigestInfoOf(algorithm))) {}

Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::Update(const void* data, std::size_t size) {
  if (!state_) throw DigestError("digest updated after it was finished");
  state_->Update(data, size);
}

DigestBytes Digest::Finish() {
  if (!state_) throw DigestError("digest finished twice");
  DigestBytes bytes = state_->Final();
  state_.reset();
  if (bytes.size() != DigestSize(algorithm_)) {
    throw DigestError(std::string(DigestName(algorithm_)) + ": the library gave " +
                      std::to_string(bytes.size()) + " bytes, not " +
                      std::to_string(DigestSize(algorithm_)));
  }
  return bytes;
}

std::string DigestOf(DigestAlgorithm algorithm, std::string_view bytes) {
  Digest digest(algorithm);
  digest.Update(bytes);
  return digest.FinishHex();
}

DigestSet::DigestSet(std::span<const DigestAlgorithm> algorithms, bool with_crc32,
                     bool universal_newlines)
    : with_crc32_(with_crc32),
      universal_newlines_(universal_newlines),
      crc32_(with_crc32 ? 0xFFFFFFFFu : 0) {
  for (const DigestAlgorithm algorithm : algorithms) {
    if (Result(algorithm) != nullptr) continue;
    entries_.push_back({Digest(algorithm), {}});
  }
}

void DigestSet::Update(const void* data, std::size_t size) {
  if (finished_) throw DigestError("digest set updated after it was finished");
  if (with_crc32_) crc32_ = Crc32Update(crc32_, data, size);
  if (universal_newlines_) {
    UpdateUniversal(static_cast<const char*>(data), size);
  } else {
    for (Entry& entry : entries_) entry.digest.Update(data, size);
  }
  size_ += size;
}

void DigestSet::UpdateUniversal(const char* data, std::size_t size) {
  folded_.clear();
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (after_cr_) {
      after_cr_ = false;
      folded_ += '\n';
      if (c == '\n') continue;  // CR LF is one line end
    }
    if (c == '\r') {
      after_cr_ = true;  // LF or not, told by the next byte
      continue;
    }
    folded_ += c;
  }
  for (Entry& entry : entries_) entry.digest.Update(folded_.data(), folded_.size());
}

void DigestSet::Finish() {
  if (finished_) throw DigestError("digest set finished twice");
  if (after_cr_) {
    after_cr_ = false;
    for (Entry& entry : entries_) entry.digest.Update("\n", 1);
  }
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
