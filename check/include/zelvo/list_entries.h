// A checksum list read as a stream of listed entries: each entry line of an
// SFV (its CRC stands in its text) or of a digest list (its digest and the
// algorithms it may be in), and each digest line of an algorithm that cannot
// be computed. Comments and other SFV lines are passed over; a digest list's
// line that fits no line form is handed out as a noted line, and so is its
// first text outside the signed part (once: the list says so once).
#pragma once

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
  // kind needs. Throws FileError.
  explicit ListEntryReader(const SfvToCheck& list);
  ListEntryReader(const ListEntryReader&) = delete;
  ListEntryReader& operator=(const ListEntryReader&) = delete;

  // The next entry, no file found for it yet; false at the end. Throws
  // FileError when the file cannot be read on.
  bool Next(GroupLine& line);

 private:
  FileByteSource source_;
  std::optional<LineReader> sfv_;              // an SFV
  std::unique_ptr<DigestLineReader> digests_;  // a digest list
  bool outside_signed_noted_ = false;
};

}  // namespace zelvo
