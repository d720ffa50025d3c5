// The line-end repair's byte transform, fed in blocks of random sizes, must
// give the input with one CR before each bare LF, exactly as a plain
// reference does over the whole input at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/line_end_repair.h"

namespace {

std::string Reference(std::string_view input) {
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\n' && (i == 0 || input[i - 1] != '\r')) out += '\r';
    out += input[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint32_t state = data[0] | data[1] << 8 | 1u;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  zelvo::LineEndRepairer repairer;
  std::string output;
  std::vector<char> out(2 * zelvo::kRepairBlockSize);
  for (std::size_t at = 0; at < input.size();) {
    state = state * 1103515245u + 12345u;
    // Mostly small blocks, now and then a full one.
    const std::size_t block = (state >> 28) == 0 ? zelvo::kRepairBlockSize : 1 + (state >> 16) % 64;
    const std::size_t n = std::min(block, input.size() - at);
    const std::size_t written = repairer.Transform(input.data() + at, n, out.data());
    if (written > 2 * n) std::abort();
    output.append(out.data(), written);
    at += n;
  }
  const std::string expected = Reference(input);
  if (output != expected) std::abort();
  // Whether a block needs repair is whether the transform changes it.
  const std::size_t first = std::min(input.size(), zelvo::kRepairBlockSize);
  if (zelvo::HasBareLf(input.data(), first) !=
      (Reference(input.substr(0, first)).size() != first)) {
    std::abort();
  }
  return 0;
}
