// Rewrites an SFV file whose lines end in bare LFs so that they end in CR LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zelvo {

// Blocks the repair reads; its output block is at most twice as long.
inline constexpr std::size_t kRepairBlockSize = 32000;

// True when the block holds an LF that is its first byte or follows a byte
// other than CR (the file's first block: nothing precedes it).
bool HasBareLf(const char* block, std::size_t count);

// True when every byte may stand in SFV text: no control byte (below 0x20, or
// DEL) but TAB, CR, LF and 0x1A. A file with a NUL or another such byte is no SFV.
bool IsSfvText(const char* block, std::size_t count);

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

// What a repair did. Only kRepaired changed the file; after any other outcome
// it is byte for byte as it was, and readers read it as it stands.
enum class RepairOutcome {
  kNotNeeded,    // the first block holds no bare LF
  kRepaired,     // every bare LF got a CR before it
  kNotSfvText,   // the file holds a byte no SFV text holds (IsSfvText)
  kNotWritable,  // a symbolic link, no regular file, or one the user may not write
  kChanged,      // the file was replaced or changed during the repair: it stays
  kFailed,       // reading, the copy or the rename failed; `error` says why
};

struct RepairResult {
  RepairOutcome outcome = RepairOutcome::kNotNeeded;
  int error = 0;  // errno of a failure
};

// When the file's first block holds a bare LF, rewrites the whole file with a
// CR before every bare LF: the copy goes to a new file of the writers'
// temporary form beside it (IsTemporaryName; no file the repair did not make
// is ever removed), gets the file's permission bits and replaces the file in
// one rename, only if the name still holds the file that was read (device,
// inode, size, change time). A symbolic link is never repaired, nor followed:
// it is read as it stands. Each block is checked before its copy is written,
// and a file that proves not to be SFV text is left alone (the copy is
// dropped). Never throws a file error: a failure leaves the file as it was
// and no copy behind. `between_blocks`, when set, runs after every block read
// (a window pumps its events there); what it throws ends the repair the same
// way and is passed on.
RepairResult RepairLineEnds(const std::string& path,
                            const std::function<void()>& between_blocks = {});

}  // namespace zelvo
