#include "zelvo/entry_judge.h"

#include "zelvo/line_classifier.h"

namespace zelvo {

Verdict JudgeEntry(const GroupLine& line, const FileRead& read, DigestListJudge& settled,
                   const DigestListJudge::ReadAgain& read_again) {
  if (line.kind == GroupLine::Kind::kNotSupported) return Verdict::kNotSupported;
  if (line.kind == GroupLine::Kind::kNoted) return Verdict::kNoted;
  if (!read.found) return Verdict::kMissing;
  const auto results = [&read](DigestAlgorithm algorithm) { return read.Result(algorithm); };
  const bool good =
      line.kind == GroupLine::Kind::kSfv
          ? LineHoldsCrc(line.entry.text, read.crc)
          : settled.Judge(line.algorithms, line.digest, results, line.section_named, read_again)
                .good;
  return good ? Verdict::kGood : Verdict::kBad;
}

}  // namespace zelvo
