/*
 * Turns a checksum list of any supported kind into one stream of GroupLine values. The constructor
 * sets up a single source according to the list's kind: a PAR2 index loaded at once, or an SFV or
 * digest reader that takes lines from source_ as they are asked for. Next draws from whichever
 * source is set, overwrites the caller's line and returns false at the end. Lines with nothing to
 * check or report are skipped there, yet still count in the line numbers.
 */
#include "zelvo/list_entries.h"

#include <string>
#include <utility>

#include "zelvo/digest_registry.h"
#include "zelvo/line_classifier.h"

namespace zelvo {

ListEntryReader::ListEntryReader(const SfvToCheck& list, std::function<void()> before_read,
                                 int folder, int opened) {
  const std::string path = list.directory + list.name;
  if (list.kind == ChecksumListKind::kPar2) {
    // Its File Description packets, read whole: a set lists few files.
    std::optional<Par2Index> index = ReadPar2Index(path, folder, opened);
    if (!index) throw FileError::NotOfItsForm(path, std::string(kNotAPar2Index));
    par2_ = std::move(index->files);
    if (index->damaged) damaged_par2_ = path;
    return;
  }
  // Filled before either reader below, since both are built on it.
  source_.emplace(path, std::move(before_read), folder, opened);
  if (list.kind == ChecksumListKind::kSfv) {
    sfv_.emplace(*source_, kVerifyRules.reading);
  } else {
    digests_ = std::make_unique<DigestLineReader>(*source_, list.named_algorithm, list.wrapping);
  }
}

bool ListEntryReader::Next(GroupLine& line) {
  if (par2_) {
    if (next_par2_ == par2_->size()) {
      // A file whose packet was damaged is not among them: the check says so.
      if (!damaged_par2_.empty()) {
        // Thrown only after every intact file was given; the exchange empties the path, so a
        // further call returns false.
        throw FileError::NotOfItsForm(std::exchange(damaged_par2_, {}),
                                      std::string(kDamagedPar2Index));
      }
      return false;
    }
    Par2File& file = (*par2_)[next_par2_++];
    line = GroupLine{};
    line.kind = GroupLine::Kind::kDigest;
    line.entry.kind = LineKind::kEntry;
    line.entry.name = std::move(file.name);
    line.algorithms = {DigestAlgorithm::kMd5};
    line.digest = std::move(file.md5);
    line.size = file.size;
    // Already advanced, so numbers start at 1: the file at index 0 is number 1.
    line.number = next_par2_;
    return true;
  }
  if (sfv_) {
    for (std::string text; sfv_->Next(text);) {
      // Counted before classifying: an entry after two comment lines is number 3.
      ++number_;
      LineOutcome entry = ClassifyLine(std::move(text), kVerifyRules);
      if (entry.kind != LineKind::kEntry) continue;
      line = GroupLine{};
      line.entry = std::move(entry);
      line.number = number_;
      return true;
    }
    return false;
  }
  for (DigestLine digest; digests_->Next(digest);) {
    if (digest.kind == DigestLineKind::kComment) {
      if (digest.note == DigestLineNote::kNone) continue;
      // The exchange yields false the first time, so one such note gets through and later ones are
      // dropped.
      if (digest.note == DigestLineNote::kOutsideSignedPart &&
          std::exchange(outside_signed_noted_, true)) {
        continue;
      }
    }
    // Numbered as the file's lines, the wrapping of a signed list counted.
    line = GroupLineOf(std::move(digest), digests_->line_number());
    return true;
  }
  return false;
}

std::uint64_t ListEntryReader::bytes_consumed() const {
  if (sfv_) return sfv_->bytes_consumed();
  return digests_ ? digests_->bytes_consumed() : 0;  // a PAR2 index is read whole
}

}  // namespace zelvo
