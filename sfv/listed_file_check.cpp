/*
 * Judges one line of a checksum list against the file it names. Both CheckListedFile forms find
 * the file through the resolver and hand over to CheckResolvedFile, which runs the caller's CRC
 * function and compares its result with the line. A default ListedFileCheck comes back when no
 * file is found.
 */
#include "zelvo/listed_file_check.h"

#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_search.h"

namespace zelvo {

ListedFileCheck CheckListedFile(ListedNameResolver& names, const std::string& directory,
                                const LineOutcome& entry, const CrcOfFile& crc_of) {
  return CheckResolvedFile(names.Resolve(directory, entry.name), entry, crc_of);
}

ListedFileCheck CheckListedFile(ListedNameResolver& names, const std::string& directory,
                                const LineOutcome& entry, const CrcOfFoundFile& crc_of) {
  std::optional<ListedNameResolver::Found> found = names.Find(directory, entry.name);
  if (!found) return {};
  const FileFacts facts = found->facts;
  return CheckResolvedFile(std::move(found->path), entry,
                           [&](const std::string& path) { return crc_of(path, facts); });
}

ListedFileCheck CheckResolvedFile(std::optional<std::string> path, const LineOutcome& entry,
                                  const CrcOfFile& crc_of, int folder) {
  ListedFileCheck check;
  if (!path) return check;
  const std::uint32_t crc = crc_of(*path);
  // An existing file's CRC may happen to equal kMissingFileCrc, so that value alone does not prove
  // the file missing.
  if (crc == kMissingFileCrc && !IsExistingFile(*path, folder)) return check;
  check.state = LineHoldsCrc(entry.text, crc) ? ListedFileState::kGood : ListedFileState::kBad;
  check.crc = crc;
  check.path = std::move(*path);
  return check;
}

}  // namespace zelvo
