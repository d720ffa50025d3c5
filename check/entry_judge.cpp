/*
 * Turns one group line and the stored read of its file into a verdict, testing in order the line's
 * kind, the file's presence, its size, then its CRC or its digest with any further checks.
 */
#include "zelvo/entry_judge.h"

#include "zelvo/line_classifier.h"

namespace zelvo {

Verdict JudgeEntry(const GroupLine& line, const FileRead& read, DigestListJudge& settled,
                   DigestAlgorithm* algorithm) {
  // These kinds come before the test of read.found, or such a line without a read would be
  // reported missing.
  if (line.kind == GroupLine::Kind::kNotSupported) return Verdict::kNotSupported;
  if (line.kind == GroupLine::Kind::kNoEntry) return Verdict::kNoEntry;
  if (!read.found) return Verdict::kMissing;
  if (line.size && read.size && *line.size != *read.size) return Verdict::kBad;
  const auto results = [&read](DigestAlgorithm tried) { return read.Result(tried); };
  if (line.kind == GroupLine::Kind::kSfv) {
    return LineHoldsCrc(line.entry.text, read.crc) ? Verdict::kGood : Verdict::kBad;
  }
  const DigestListJudge::Verdict judged = settled.Judge(line.algorithms, line.digest, results);
  if (algorithm != nullptr) *algorithm = judged.algorithm;
  bool good = judged.good;
  if (!line.further.empty()) {
    // Its size, if any, was checked above.
    good = FurtherChecksHold(good, line.further, results, read.crc, read.size.value_or(0));
  }
  return good ? Verdict::kGood : Verdict::kBad;
}

}  // namespace zelvo
