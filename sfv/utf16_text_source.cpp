/*
 * Gives the bytes of another source as UTF-8, whatever the byte order mark at their start says.
 * The first Read calls Start, which picks the mode; plain text then passes through, while UTF-16
 * goes through Decode. raw_ holds bytes not yet decoded, pending_ the output not yet handed out,
 * and pending_at_ how far Read has come in it.
 */
#include "zelvo/utf16_text_source.h"

#include <algorithm>
#include <cstring>

namespace zelvo {
namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::uint32_t kReplacement = 0xFFFD;  // for unpaired surrogates and an odd last byte

}  // namespace

void Utf16TextSource::Start() {
  // The mark may arrive in pieces (a pipe, a short read): gather two bytes.
  char head[2];
  std::size_t got = 0;
  while (got < 2) {
    const std::size_t n = source_.Read(head + got, 2 - got);
    if (n == 0) break;
    got += n;
  }
  const std::string_view start(head, got);
  if (start == "\xFF\xFE") {
    mode_ = Mode::kLittleEndian;
  } else if (start == "\xFE\xFF") {
    mode_ = Mode::kBigEndian;
  } else {
    mode_ = Mode::kPlain;
    // Without a mark these bytes are text, so Read hands them out before it turns to the source.
    pending_.assign(start);
  }
}

void Utf16TextSource::AppendUtf8(std::uint32_t c) {
  if (c < 0x80) {
    pending_ += static_cast<char>(c);
  } else if (c < 0x800) {
    pending_ += static_cast<char>(0xC0 | (c >> 6));
    pending_ += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    pending_ += static_cast<char>(0xE0 | (c >> 12));
    pending_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    pending_ += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    pending_ += static_cast<char>(0xF0 | (c >> 18));
    pending_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    pending_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    pending_ += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Utf16TextSource::Decode() {
  pending_.clear();
  pending_at_ = 0;
  // One byte read gives no output yet but is not the end, so read on until there is some.
  while (pending_.empty()) {
    if (ended_) return false;
    const std::size_t kept = raw_.size();
    raw_.resize(kept + kChunk);
    const std::size_t n = source_.Read(raw_.data() + kept, kChunk);
    raw_.resize(kept + n);
    if (n == 0) ended_ = true;

    const auto unit = [&](std::size_t at) {
      const auto b0 = static_cast<unsigned char>(raw_[at]);
      const auto b1 = static_cast<unsigned char>(raw_[at + 1]);
      return mode_ == Mode::kLittleEndian ? std::uint32_t(b0 | b1 << 8)
                                          : std::uint32_t(b0 << 8 | b1);
    };
    std::size_t at = 0;
    while (at + 2 <= raw_.size()) {
      const std::uint32_t u = unit(at);
      if (u >= 0xD800 && u < 0xDC00) {
        if (at + 4 > raw_.size()) {
          if (!ended_) break;  // the low half is still to come
          AppendUtf8(kReplacement);
          at += 2;
          continue;
        }
        const std::uint32_t low = unit(at + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          // For example D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          at += 4;
        } else {
          // Step over the high half alone; the unit after it is decoded on its own in the next
          // round.
          AppendUtf8(kReplacement);
          at += 2;
        }
      } else {
        AppendUtf8(u >= 0xDC00 && u < 0xE000 ? kReplacement : u);
        at += 2;
      }
    }
    // Up to three bytes stay for the next read: a high half and an odd byte.
    raw_.erase(0, at);
    if (ended_ && !raw_.empty()) {
      AppendUtf8(kReplacement);
      raw_.clear();
    }
  }
  return true;
}

std::size_t Utf16TextSource::Read(char* buffer, std::size_t size) {
  if (mode_ == Mode::kUnknown) Start();
  if (size == 0) return 0;
  if (pending_at_ == pending_.size()) {
    if (mode_ == Mode::kPlain) {
      if (!pending_.empty()) {
        pending_.clear();
        pending_at_ = 0;
      }
      return source_.Read(buffer, size);
    }
    if (!Decode()) return 0;
  }
  const std::size_t n = std::min(size, pending_.size() - pending_at_);
  std::memcpy(buffer, pending_.data() + pending_at_, n);
  pending_at_ += n;
  return n;
}

}  // namespace zelvo
