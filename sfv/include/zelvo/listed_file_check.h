// The verdict on one file an SFV lists, shared by every reader that takes
// names from lines: find the file, compute its CRC, apply the GOOD test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"

namespace zelvo {

// The outcome of one listed file, for every reader. Readers switch over all of
// its values, so an outcome added here (a file that could not be read, a line
// whose algorithm is not supported) is handled wherever verdicts are shown.
enum class ListedFileState : unsigned char { kGood, kBad, kMissing };

struct ListedFileCheck {
  ListedFileState state = ListedFileState::kMissing;
  std::uint32_t crc = 0;  // of the file read; 0 when missing
  std::string path;       // the file read; empty when missing
};

// How a reader computes a file's CRC (with or without progress hooks).
using CrcOfFile = std::function<std::uint32_t(const std::string& path)>;
// The same, given what the stat that found the file saw (FileCrc32 takes it,
// so that the file is looked at once).
using CrcOfFoundFile =
    std::function<std::uint32_t(const std::string& path, const FileFacts& facts)>;

// Resolves the entry's name in `directory` with `names` (a prefix as SplitPath
// gives it; the name's spellings in turn, else the same name in another letter
// case from the folder's index that `names` keeps for the run: see
// ListedNameResolver), computes the file's CRC with `crc_of` and looks for it
// in the entry's line. Folders, FIFOs and devices count as missing and are
// never opened, as does a file that vanishes before it is read. Throws
// FileError when `crc_of` does.
ListedFileCheck CheckListedFile(ListedNameResolver& names, const std::string& directory,
                                const LineOutcome& entry, const CrcOfFile& crc_of);
// The same with the stat that found the file handed to `crc_of`.
ListedFileCheck CheckListedFile(ListedNameResolver& names, const std::string& directory,
                                const LineOutcome& entry, const CrcOfFoundFile& crc_of);

// The same for a name already resolved (nullopt: no such file), relative to
// the open folder `folder`.
ListedFileCheck CheckResolvedFile(std::optional<std::string> path, const LineOutcome& entry,
                                  const CrcOfFile& crc_of, int folder = AT_FDCWD);

}  // namespace zelvo
