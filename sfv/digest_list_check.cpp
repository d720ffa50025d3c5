/*
 * Decides whether a file's computed digests and CRC-32 satisfy one line of a checksum list, and
 * finds the line that names a given file. Where a line's digest could belong to several
 * algorithms, the first one whose result matches is remembered in the judge, so later verdicts
 * depend on the lines judged before. The main digest is judged first, and its outcome then feeds
 * the line's further checks.
 */
#include "zelvo/digest_list_check.h"

#include <algorithm>

#include "zelvo/ascii_case.h"
#include "zelvo/file_error.h"

namespace zelvo {

std::vector<DigestAlgorithm> DigestListJudge::AlgorithmsFor(
    std::span<const DigestAlgorithm> candidates) const {
  // Settled algorithms are tried in the order they were settled, and the first that is also a
  // candidate rules out the others.
  for (const DigestAlgorithm settled : settled_) {
    if (std::find(candidates.begin(), candidates.end(), settled) != candidates.end()) {
      return {settled};
    }
  }
  return {candidates.begin(), candidates.end()};
}

DigestListJudge::Verdict DigestListJudge::Judge(std::span<const DigestAlgorithm> candidates,
                                                const DigestBytes& digest, const Results& results) {
  const std::vector<DigestAlgorithm> algorithms = AlgorithmsFor(candidates);
  for (const DigestAlgorithm algorithm : algorithms) {
    const DigestBytes* result = results(algorithm);
    if (result == nullptr || *result != digest) continue;
    // A sole candidate teaches nothing new. This also keeps settled_ free of duplicates, since a
    // settled candidate comes back from AlgorithmsFor alone.
    if (algorithms.size() > 1) settled_.push_back(algorithm);
    return {true, algorithm};
  }
  Verdict bad;
  // A failed verdict still names an algorithm, the first one tried.
  if (!algorithms.empty()) bad.algorithm = algorithms.front();
  return bad;
}

DigestListJudge::Verdict DigestListJudge::Judge(const DigestLine& line, const DigestSet& digests) {
  const Results results = [&digests](DigestAlgorithm algorithm) {
    return digests.Result(algorithm);
  };
  // A line of a CRC-32 alone has no digest of its own.
  Verdict verdict{true};
  if (!line.algorithms.empty()) verdict = Judge(line.algorithms, line.digest, results);
  const bool digest_good = verdict.good && !line.algorithms.empty();
  verdict.good =
      FurtherChecksHold(verdict.good, line.further, results, digests.crc32(), digests.size());
  // With crc_or_digest set, a wrong digest beside a matching CRC-32 gives good and by_crc both
  // true.
  verdict.by_crc =
      line.algorithms.empty() || (line.further.crc_or_digest && verdict.good && !digest_good);
  return verdict;
}

std::vector<DigestAlgorithm> WithFurtherAlgorithms(std::vector<DigestAlgorithm> main,
                                                   const FurtherChecks& further) {
  for (const ListedDigest& digest : further.digests) {
    for (const DigestAlgorithm algorithm : digest.algorithms) {
      // Appending only what is absent keeps the main algorithms first and in their order.
      if (std::find(main.begin(), main.end(), algorithm) == main.end()) main.push_back(algorithm);
    }
  }
  return main;
}

bool FurtherChecksHold(bool digest_good, const FurtherChecks& further,
                       const DigestListJudge::Results& results, std::uint32_t crc,
                       std::uint64_t size) {
  // Either match is enough here, and the size and further digests are not compared.
  if (further.crc_or_digest) return digest_good || (further.crc && *further.crc == crc);
  if (!digest_good) return false;
  if (further.crc && *further.crc != crc) return false;
  if (further.size && *further.size != size) return false;
  for (const ListedDigest& digest : further.digests) {
    // One matching algorithm suffices per digest, but every listed digest needs one; an algorithm
    // without a result counts as no match.
    const bool matches = std::any_of(digest.algorithms.begin(), digest.algorithms.end(),
                                     [&](DigestAlgorithm algorithm) {
                                       const DigestBytes* result = results(algorithm);
                                       return result != nullptr && *result == digest.digest;
                                     });
    if (!matches) return false;
  }
  return true;
}

bool DigestLineNamesFile(const DigestLine& line, std::string_view file_name) {
  if (line.kind == DigestLineKind::kComment) return false;
  std::string_view last = line.name;
  // Both separators count, so "sub\A.bin" names "a.bin".
  if (const std::size_t cut = last.find_last_of("/\\"); cut != std::string_view::npos) {
    last.remove_prefix(cut + 1);
  }
  return AsciiUpper(last) == AsciiUpper(file_name);
}

std::optional<DigestLine> FindDigestLineOf(DigestLineReader& reader, std::string_view file_name) {
  DigestLine line;
  while (reader.Next(line)) {
    // The reader stays just past the returned line, so another call continues from there.
    if (DigestLineNamesFile(line, file_name)) return line;
  }
  return std::nullopt;
}

ChecksumListFormat ChecksumListFormatOrSfv(const std::string& path) {
  try {
    return DetectChecksumListFile(path);
  } catch (const FileError&) {
    return {};
  }
}

}  // namespace zelvo
