// Rewrites an SFV file whose lines end in bare LFs so that they end in CR LF.
#pragma once

#include <cstddef>
#include <string>

namespace zelvo {

// Blocks the repair reads; its output block is at most twice as long.
inline constexpr std::size_t kRepairBlockSize = 32000;

// True when the block holds an LF that is its first byte or follows a byte
// other than CR (the file's first block: nothing precedes it).
bool HasBareLf(const char* block, std::size_t count);

// The byte transform of the repair: a CR before every bare LF. It carries the
// last byte of one block into the next, so a CR LF pair split across blocks
// stays as it is.
class LineEndRepairer {
 public:
  // Writes the repaired form of `count` bytes to `out` (room for 2 * count)
  // and returns its length.
  std::size_t Transform(const char* in, std::size_t count, char* out);

 private:
  char previous_ = '\0';
};

// When the file's first block holds a bare LF, rewrites the whole file with a
// CR before every bare LF: the copy goes to "<path>.tmp" (a leftover of that
// name is removed first; links are never followed), gets the file's permission
// bits and replaces the file in one rename. A file the user may not write is
// left alone. Throws FileError when the file cannot be read or the copy
// cannot be made; the file is then unchanged and no copy is left.
void RepairLineEnds(const std::string& path);

}  // namespace zelvo
