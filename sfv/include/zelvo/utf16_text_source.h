// Text files made by Windows tools may be UTF-16 (a byte-order mark FF FE or
// FE FF at the start). This source hands such a file on as UTF-8, so the one
// line reader reads it like any other; any other file passes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "zelvo/line_reader.h"

namespace zelvo {

class Utf16TextSource : public ByteSource {
 public:
  explicit Utf16TextSource(ByteSource& source) : source_(source) {}
  // Throws FileError when the source does.
  std::size_t Read(char* buffer, std::size_t size) override;

  // Whether the source began with a UTF-16 byte-order mark (known after the
  // first Read).
  bool is_utf16() const { return mode_ == Mode::kLittleEndian || mode_ == Mode::kBigEndian; }

 private:
  enum class Mode { kUnknown, kPlain, kLittleEndian, kBigEndian };
  void Start();
  // Decodes the next raw bytes into pending_; false at the end of the source.
  bool Decode();
  void AppendUtf8(std::uint32_t code_point);

  ByteSource& source_;
  Mode mode_ = Mode::kUnknown;
  std::string raw_;      // undecoded bytes (an odd byte, half a surrogate pair)
  std::string pending_;  // bytes ready to hand out
  std::size_t pending_at_ = 0;
  bool ended_ = false;
};

}  // namespace zelvo
