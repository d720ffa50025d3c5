#include "zelvo/shared_reads.h"

#include <utility>

namespace zelvo {
namespace {

constexpr std::uint8_t kNotComputed = 0xff;

}  // namespace

bool SharedReads::TakeRead(std::size_t file, const std::string& path) {
  File& held = files_[file];
  if (held.read_taken) return false;
  held.read_taken = true;
  held.path = path;
  return true;
}

void SharedReads::Keep(std::size_t file, const SharedFile& shared, const FileRead& read,
                       std::exception_ptr error) {
  File& held = files_[file];
  held.kept = true;
  held.error = std::move(error);
  held.found = read.found;
  held.crc = read.crc;
  held.digests_at = arena_.size();
  for (const DigestAlgorithm algorithm : shared.Digests()) {
    const DigestBytes* bytes = read.Result(algorithm);
    if (bytes == nullptr || bytes->size() >= kNotComputed) {
      arena_.push_back(kNotComputed);
      continue;
    }
    arena_.push_back(static_cast<std::uint8_t>(bytes->size()));
    arena_.insert(arena_.end(), bytes->begin(), bytes->end());
  }
}

SharedReads::Held SharedReads::Report(std::size_t file, const SharedFile& shared) {
  File& held = files_[file];
  Held out{{}, held.error, held.path};
  out.read.found = held.found;
  out.read.crc = held.crc;
  if (held.kept) {
    std::size_t at = held.digests_at;
    for (const DigestAlgorithm algorithm : shared.Digests()) {
      const std::uint8_t size = arena_[at++];
      if (size == kNotComputed) continue;
      const auto from = arena_.begin() + static_cast<std::ptrdiff_t>(at);
      out.read.digests.emplace_back(algorithm, DigestBytes(from, from + size));
      at += size;
    }
  }
  // The last line lets the read go; a line more than the plan counted (a
  // file that came since) finds no read.
  if (++held.reported == shared.lines) {
    held = File{};
    held.read_taken = true;
  }
  return out;
}

}  // namespace zelvo
