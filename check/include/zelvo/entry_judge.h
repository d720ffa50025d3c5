// The judge of a listed entry: a line of a list and what the read of its
// file gave, in; the entry's verdict, out. Nothing here reads or prints.
#pragma once

#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"

namespace zelvo {

enum class Verdict : unsigned char {
  kGood,
  kBad,
  kMissing,       // no file was read for it
  kNotSupported,  // a digest line of an algorithm that cannot be computed
  kNoEntry,       // a line that holds no entry
};

// The verdict on `line` by `read`. An SFV line is good when the CRC read
// stands in its text; a digest line when one of its candidate algorithms
// read matches, and `settled` keeps which one did for the list's later lines,
// and every further check of the line holds. A line that gives a size (a PAR2
// index, a hashdeep list) is bad when the read's differs.
// `algorithm`, when given, is set for a digest line judged good or bad by its
// digest: the algorithm that matched, or for a bad file the first tried.
Verdict JudgeEntry(const GroupLine& line, const FileRead& read, DigestListJudge& settled,
                   DigestAlgorithm* algorithm = nullptr);

}  // namespace zelvo
