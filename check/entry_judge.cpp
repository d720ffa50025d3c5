#include "zelvo/entry_judge.h"

#include "zelvo/line_classifier.h"

namespace zelvo {

Verdict JudgeEntry(const GroupLine& line, const FileRead& read, DigestListJudge& settled) {
  if (line.kind == GroupLine::Kind::kNotSupported) return Verdict::kNotSupported;
  if (line.kind == GroupLine::Kind::kNoEntry) return Verdict::kNoEntry;
  if (!read.found) return Verdict::kMissing;
  if (line.size && read.size && *line.size != *read.size) return Verdict::kBad;
  const auto results = [&read](DigestAlgorithm algorithm) { return read.Result(algorithm); };
  if (line.kind == GroupLine::Kind::kSfv) {
    return LineHoldsCrc(line.entry.text, read.crc) ? Verdict::kGood : Verdict::kBad;
  }
  bool good = settled.Judge(line.algorithms, line.digest, results).good;
  if (!line.further.empty()) {
    // Its size, if any, was checked above.
    good = FurtherChecksHold(good, line.further, results, read.crc, read.size.value_or(0));
  }
  return good ? Verdict::kGood : Verdict::kBad;
}

}  // namespace zelvo
