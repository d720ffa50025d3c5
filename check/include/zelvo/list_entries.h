// A checksum list read as a stream of listed entries: each entry line of an
// SFV (its CRC stands in its text) or of a digest list (its digest and the
// algorithms it may be in), and each digest line of an algorithm that cannot
// be computed; comments and other lines are passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "zelvo/checksum_group.h"
#include "zelvo/digest_lines.h"
#include "zelvo/line_reader.h"
#include "zelvo/sfv_tree.h"

namespace zelvo {

class ListEntryReader {
 public:
  // Opens `list` (its directory and name) and reads it by the reader its
  // kind needs; `before_read`, when set, is called before each block of it
  // is read (a window handles its events there: a line may run for
  // gigabytes). Throws FileError.
  explicit ListEntryReader(const SfvToCheck& list, std::function<void()> before_read = {});
  ListEntryReader(const ListEntryReader&) = delete;
  ListEntryReader& operator=(const ListEntryReader&) = delete;

  // The next entry, no file found for it yet; false at the end. Throws
  // FileError when the file cannot be read on.
  bool Next(GroupLine& line);
  // How much of the list has been read up to the end of the last entry.
  std::uint64_t bytes_consumed() const;

 private:
  // The file's bytes, with the hook called before each block.
  class HookedSource : public ByteSource {
   public:
    HookedSource(const std::string& path, std::function<void()> before_read)
        : file_(path), before_read_(std::move(before_read)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      if (before_read_) before_read_();
      return file_.Read(buffer, size);
    }

   private:
    FileByteSource file_;
    std::function<void()> before_read_;
  };

  HookedSource source_;
  std::optional<LineReader> sfv_;              // an SFV
  std::unique_ptr<DigestLineReader> digests_;  // a digest list
};

}  // namespace zelvo
