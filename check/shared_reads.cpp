#include "zelvo/shared_reads.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zelvo {
namespace {

constexpr std::uint8_t kNotComputed = 0xff;
constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

std::uint64_t SharedReads::Store(const std::uint8_t* bytes, std::size_t size) {
  // A run of bytes never crosses a chunk: a longer one has a chunk of its own.
  if (arena_.empty() || arena_.back().capacity() - arena_.back().size() < size) {
    arena_.emplace_back().reserve(std::max(kChunk, size));
  }
  std::vector<std::uint8_t>& chunk = arena_.back();
  const std::uint64_t at = (static_cast<std::uint64_t>(arena_.size() - 1) << 32) | chunk.size();
  chunk.insert(chunk.end(), bytes, bytes + size);
  return at;
}

std::uint8_t SharedReads::At(std::uint64_t at) const {
  return arena_[at >> 32][at & 0xffffffffu];
}

bool SharedReads::TakeRead(std::size_t file, const std::string& path) {
  File& held = files_[file];
  if (held.read_taken) return false;
  held.read_taken = true;
  std::vector<std::uint8_t> stored(4 + path.size());
  const std::uint32_t size = static_cast<std::uint32_t>(path.size());
  std::memcpy(stored.data(), &size, 4);
  std::memcpy(stored.data() + 4, path.data(), path.size());
  held.path_at = Store(stored.data(), stored.size());
  return true;
}

void SharedReads::Keep(std::size_t file, const SharedFile& shared, const FileRead& read,
                       std::exception_ptr error) {
  File& held = files_[file];
  held.kept = true;
  held.error = std::move(error);
  held.found = read.found;
  held.crc = read.crc;
  held.has_size = read.size.has_value();
  held.size = read.size.value_or(0);
  std::vector<std::uint8_t> stored;
  for (const DigestAlgorithm algorithm : shared.Digests()) {
    const DigestBytes* bytes = read.Result(algorithm);
    if (bytes == nullptr || bytes->size() >= kNotComputed) {
      stored.push_back(kNotComputed);
      continue;
    }
    stored.push_back(static_cast<std::uint8_t>(bytes->size()));
    stored.insert(stored.end(), bytes->begin(), bytes->end());
  }
  held.digests_at = Store(stored.data(), stored.size());
}

SharedReads::Held SharedReads::Report(std::size_t file, const SharedFile& shared) {
  File& held = files_[file];
  Held out{{}, held.error, {}};
  if (held.read_taken && held.reported < shared.lines) {
    const std::uint8_t* path = &arena_[held.path_at >> 32][held.path_at & 0xffffffffu];
    std::uint32_t size = 0;
    std::memcpy(&size, path, 4);
    out.path.assign(reinterpret_cast<const char*>(path + 4), size);
  }
  if (held.kept) {
    out.read.found = held.found;
    out.read.crc = held.crc;
    if (held.has_size) out.read.size = held.size;
    std::uint64_t at = held.digests_at;
    for (const DigestAlgorithm algorithm : shared.Digests()) {
      const std::uint8_t size = At(at++);
      if (size == kNotComputed) continue;
      const std::uint8_t* from = &arena_[at >> 32][at & 0xffffffffu];
      out.read.digests.emplace_back(algorithm, DigestBytes(from, from + size));
      at += size;
    }
  }
  // The last line lets the read go (its bytes stay in the arena until the
  // group's end); a line more than the plan counted (a file that came since)
  // finds no read.
  if (++held.reported == shared.lines) {
    held = File{};
    held.read_taken = true;
    held.reported = shared.lines;
  }
  return out;
}

}  // namespace zelvo
