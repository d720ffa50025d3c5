// The task that reads the file of one line of a list checked as it is read
// (no plan of a group holds it), for every checker of a lone list.
#pragma once

#include <optional>
#include <string>

#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/entry_check.h"
#include "zelvo/ordered_checker.h"

namespace zelvo {

// The task for `line`, a line of a list whose names resolve in `directory`;
// sets `line.file` to say where the outcome's read is: kFindLater (the
// outcome holds it) or kNoFile (missing, nothing read). An SFV line's file is
// found and read by the check, its CRC alone in ranges; a digest line's file
// is found here, so that the batches know the sizes, and read once for the
// digests `judge` still leaves open (the judge decides at its turn); a line
// of an algorithm not supported, or one that holds no entry, reads nothing. `also_here`: a digest
// line's name not found beside the list is looked for in the current folder too (a list kept apart
// from its files).
CheckTask StreamedTask(const std::string& directory, GroupLine& line, SharedNameResolver& names,
                       const DigestListJudge& judge, bool also_here = false);

// The same for a line whose file was looked up already: `found` and `later`
// as FindLineFile gave them. A file found is read as found; an SFV line whose
// file was not found is looked up again by the check, which reports it.
CheckTask StreamedTask(const std::string& directory, GroupLine& line, SharedNameResolver& names,
                       const DigestListJudge& judge, std::optional<ListedNameResolver::Found> found,
                       bool later);

}  // namespace zelvo
