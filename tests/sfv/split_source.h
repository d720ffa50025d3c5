// Byte sources for tests and fuzzers that hand out a text in reads of chosen
// sizes, so line ends fall across reads, and reading every line of one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelvo/line_reader.h"

namespace zelvo::testing {

// Hands out `bytes` in reads of at most the size `next_size` gives each time.
class SplitSource : public ByteSource {
 public:
  SplitSource(std::string_view bytes, std::function<std::size_t()> next_size)
      : bytes_(bytes), next_size_(std::move(next_size)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, next_size_(), bytes_.size()});
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::function<std::size_t()> next_size_;
};

// Reads of at most `chunk` bytes each.
class ChunkedSource : public SplitSource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk)
      : SplitSource(bytes, [chunk] { return chunk; }) {}
};

// Reads of 1 to 300 bytes, in a small pseudo-random sequence from `seed`.
class UnevenSource : public SplitSource {
 public:
  UnevenSource(std::string_view bytes, std::uint32_t seed)
      : SplitSource(bytes, [state = seed | 1]() mutable {
          state = state * 1103515245u + 12345u;
          return std::size_t{1 + (state >> 16) % 300};
        }) {}
};

// Every line `source` holds, read with `options`.
inline std::vector<std::string> ReadLines(ByteSource& source, const LineReaderOptions& options) {
  LineReader reader(source, options);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

}  // namespace zelvo::testing
