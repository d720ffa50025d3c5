#include "zelvo/list_entries.h"

#include <string>

#include "zelvo/line_classifier.h"

namespace zelvo {

ListEntryReader::ListEntryReader(const SfvToCheck& list) : source_(list.directory + list.name) {
  if (list.kind == ChecksumListKind::kSfv) {
    sfv_.emplace(source_, kVerifyRules.reading);
  } else {
    digests_ = std::make_unique<DigestLineReader>(source_, list.named_algorithm, list.wrapping);
  }
}

bool ListEntryReader::Next(GroupLine& line) {
  if (sfv_) {
    for (std::string text; sfv_->Next(text);) {
      LineOutcome entry = ClassifyLine(std::move(text), kVerifyRules);
      if (entry.kind != LineKind::kEntry) continue;
      line = GroupLine{};
      line.entry = std::move(entry);
      return true;
    }
    return false;
  }
  for (DigestLine digest; digests_->Next(digest);) {
    if (digest.kind == DigestLineKind::kComment) {
      if (digest.note == DigestLineNote::kNone) continue;
      if (digest.note == DigestLineNote::kOutsideSignedPart) {
        if (outside_signed_noted_) continue;
        outside_signed_noted_ = true;
      }
    }
    line = GroupLineOf(std::move(digest), digests_->line_number());
    return true;
  }
  return false;
}

}  // namespace zelvo
