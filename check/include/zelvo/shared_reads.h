// The reads of a group's shared files (GroupPlan::shared), each held from
// its file's read until the last line naming the file is reported. Compact:
// a group may share every file of a large release, so a read is its CRC and
// flags, with its digests and the path its first line found in an arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "zelvo/checksum_group.h"

namespace zelvo {

class SharedReads {
 public:
  SharedReads() = default;
  explicit SharedReads(std::size_t files) : files_(files) {}

  // True for the first line of `file`, whose task is to read it as found at
  // `path`; false for the lines after it.
  bool TakeRead(std::size_t file, const std::string& path);
  // What the read of `file` (`shared` in the plan) gave, or why it could not be read.
  void Keep(std::size_t file, const SharedFile& shared, const FileRead& read,
            std::exception_ptr error);

  struct Held {
    FileRead read;
    std::exception_ptr error;
    std::string path;  // as its first line found it
  };
  // What a line naming `file` is judged by; the last line lets it go.
  Held Report(std::size_t file, const SharedFile& shared);

 private:
  struct File {
    std::exception_ptr error;
    std::uint64_t path_at = 0;     // in the arena: its length (4 bytes), then its bytes
    std::uint64_t digests_at = 0;  // in the arena
    std::uint32_t reported = 0;
    std::uint64_t size = 0;  // FileRead::size, when has_size
    std::uint32_t crc = 0;
    bool has_size = false;
    bool read_taken = false;
    bool kept = false;  // Keep was called
    bool found = false;
  };
  // Appends `bytes` to the arena; where they start.
  std::uint64_t Store(const std::uint8_t* bytes, std::size_t size);
  // The arena's byte at `at`, which Store placed.
  std::uint8_t At(std::uint64_t at) const;

  std::vector<File> files_;
  // The paths and digests of the group's reads, in chunks that never move
  // or grow: kept until the group ends, never copied to grow. Per algorithm of
  // SharedFile::Digests(): its length (kNotComputed when the read has none),
  // then its bytes.
  std::vector<std::vector<std::uint8_t>> arena_;
};

}  // namespace zelvo
