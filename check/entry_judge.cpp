#include "zelvo/entry_judge.h"

#include "zelvo/line_classifier.h"

namespace zelvo {

Verdict JudgeEntry(const GroupLine& line, const FileRead& read, DigestListJudge& settled) {
  if (line.kind == GroupLine::Kind::kNotSupported) return Verdict::kNotSupported;
  if (line.kind == GroupLine::Kind::kNoEntry) return Verdict::kNoEntry;
  if (!read.found) return Verdict::kMissing;
  if (line.size && read.size && *line.size != *read.size) return Verdict::kBad;
  const auto results = [&read](DigestAlgorithm algorithm) { return read.Result(algorithm); };
  const bool good = line.kind == GroupLine::Kind::kSfv
                        ? LineHoldsCrc(line.entry.text, read.crc)
                        : settled.Judge(line.algorithms, line.digest, results).good;
  return good ? Verdict::kGood : Verdict::kBad;
}

}  // namespace zelvo
