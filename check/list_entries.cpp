#include "zelvo/list_entries.h"

#include <string>
#include <utility>

#include "zelvo/line_classifier.h"

namespace zelvo {

ListEntryReader::ListEntryReader(const SfvToCheck& list, std::function<void()> before_read)
    : source_(list.directory + list.name, std::move(before_read)) {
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
    if (digest.kind == DigestLineKind::kComment) continue;
    line = GroupLineOf(std::move(digest));
    return true;
  }
  return false;
}

std::uint64_t ListEntryReader::bytes_consumed() const {
  return sfv_ ? sfv_->bytes_consumed() : digests_->bytes_consumed();
}

}  // namespace zelvo
