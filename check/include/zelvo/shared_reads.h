// The reads of a group's shared files (GroupPlan::shared), each held from
// its file's read until the last line naming the file is reported. Compact:
// a group may share every file of a large release, so a held read is its
// CRC, its digests in one arena and the path its first line found.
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
    std::string path;
    std::exception_ptr error;
    std::uint32_t reported = 0;
    std::uint32_t crc = 0;
    std::size_t digests_at = 0;  // in arena_
    bool read_taken = false;
    bool kept = false;  // Keep was called
    bool found = false;
  };
  std::vector<File> files_;
  // Per algorithm of SharedFile::Digests(): its length (kNotComputed when the
  // read has none), then its bytes.
  std::vector<std::uint8_t> arena_;
};

}  // namespace zelvo
