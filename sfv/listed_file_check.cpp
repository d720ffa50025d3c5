#include "zelvo/listed_file_check.h"

#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_search.h"

namespace zelvo {

ListedFileCheck CheckListedFile(ListedNameResolver& names, const std::string& directory,
                                const LineOutcome& entry, const CrcOfFile& crc_of) {
  ListedFileCheck check;
  std::optional<std::string> path = names.Resolve(directory, entry.name);
  if (!path) return check;
  const std::uint32_t crc = crc_of(*path);
  if (crc == kMissingFileCrc && !IsExistingFile(*path)) return check;
  check.state = LineHoldsCrc(entry.text, crc) ? ListedFileState::kGood : ListedFileState::kBad;
  check.crc = crc;
  check.path = std::move(*path);
  return check;
}

}  // namespace zelvo
