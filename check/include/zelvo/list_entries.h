// A checksum list read as a stream of listed entries: each entry line of an
// SFV (its CRC stands in its text) or of a digest list (its digest and the
// algorithms it may be in), each digest line of an algorithm that cannot be
// computed, each line a checker should report as holding no entry (text that
// fits no line form; the first text outside a signed part, once: the list
// says so once), and each file of a PAR2 index (its MD5 and size); comments
// and other lines are passed over.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "zelvo/checksum_group.h"
#include "zelvo/digest_lines.h"
#include "zelvo/line_reader.h"
#include "zelvo/par2_index.h"
#include "zelvo/sfv_tree.h"

namespace zelvo {

// Why a file read as a PAR2 index gave no file at all.
inline constexpr std::string_view kNotAPar2Index = "not a PAR2 index";
// Why a PAR2 index's files may not all have been checked.
inline constexpr std::string_view kDamagedPar2Index = "damaged PAR2 packets were skipped";

class ListEntryReader {
 public:
  // Opens `list` (its directory and name) and reads it by the reader its
  // kind needs; `before_read`, when set, is called before each block of a
  // list read by its lines (a window handles its events there: a line may
  // run for gigabytes). A relative directory is found in the open folder
  // `folder`; `opened`, when given (>= 0), is the list opened already, read
  // from there and closed with the reader. Throws FileError; for a PAR2 file
  // without a valid File Description packet, FileError::NotOfItsForm with
  // kNotAPar2Index.
  explicit ListEntryReader(const SfvToCheck& list, std::function<void()> before_read = {},
                           int folder = AT_FDCWD, int opened = -1);
  ListEntryReader(const ListEntryReader&) = delete;
  ListEntryReader& operator=(const ListEntryReader&) = delete;

  // The next entry, no file found for it yet; false at the end. Throws
  // FileError when the file cannot be read on, and at the end of a PAR2
  // index whose damaged packets were skipped (kDamagedPar2Index).
  bool Next(GroupLine& line);
  // How much of the list has been read up to the end of the last entry.
  std::uint64_t bytes_consumed() const;

 private:
  // The file's bytes, with the hook called before each block.
  class HookedSource : public ByteSource {
   public:
    HookedSource(const std::string& path, std::function<void()> before_read, int folder, int opened)
        : file_(path, folder, opened), before_read_(std::move(before_read)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      if (before_read_) before_read_();
      return file_.Read(buffer, size);
    }

   private:
    FileByteSource file_;
    std::function<void()> before_read_;
  };

  std::optional<HookedSource> source_;
  std::optional<LineReader> sfv_;              // an SFV
  std::unique_ptr<DigestLineReader> digests_;  // a digest list
  std::optional<std::vector<Par2File>> par2_;  // a PAR2 index's files
  std::size_t next_par2_ = 0;
  std::string damaged_par2_;  // the index's path, while its damage is still to be told
  std::uint64_t number_ = 0;  // lines read so far
  bool outside_signed_noted_ = false;
};

}  // namespace zelvo
