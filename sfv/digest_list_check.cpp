#include "zelvo/digest_list_check.h"

#include <algorithm>

#include "zelvo/ascii_case.h"
#include "zelvo/file_error.h"

namespace zelvo {

std::vector<DigestAlgorithm> DigestListJudge::Ordered(std::span<const DigestAlgorithm> candidates,
                                                      bool section_named) const {
  std::vector<DigestAlgorithm> ordered(candidates.begin(), candidates.end());
  if (ordered.size() < 2 || section_named) return ordered;  // a comment above put its own first
  for (const DigestAlgorithm settled : settled_) {
    const auto at = std::find(ordered.begin(), ordered.end(), settled);
    if (at == ordered.end()) continue;
    std::rotate(ordered.begin(), at, at + 1);
    break;
  }
  return ordered;
}

std::vector<DigestAlgorithm> DigestListJudge::AlgorithmsFor(
    std::span<const DigestAlgorithm> candidates, bool section_named) const {
  std::vector<DigestAlgorithm> ordered = Ordered(candidates, section_named);
  ordered.resize(std::min<std::size_t>(1, ordered.size()));
  return ordered;
}

bool DigestListJudge::Guessing(std::span<const DigestAlgorithm> candidates,
                               bool section_named) const {
  if (candidates.size() < 2 || section_named) return false;
  return std::none_of(candidates.begin(), candidates.end(), [this](DigestAlgorithm a) {
    return std::find(settled_.begin(), settled_.end(), a) != settled_.end();
  });
}

DigestListJudge::Verdict DigestListJudge::Judge(std::span<const DigestAlgorithm> candidates,
                                                const DigestBytes& digest, const Results& results,
                                                bool section_named, const ReadAgain& read_again) {
  const std::vector<DigestAlgorithm> ordered = Ordered(candidates, section_named);
  Verdict verdict;
  if (!ordered.empty()) verdict.algorithm = ordered.front();
  const auto settle = [&](DigestAlgorithm algorithm) {
    verdict = {true, algorithm};
    if (ordered.size() < 2) return;
    std::erase(settled_, algorithm);
    settled_.insert(settled_.begin(), algorithm);
  };
  std::vector<DigestAlgorithm> untried;
  for (const DigestAlgorithm algorithm : ordered) {
    const DigestBytes* result = results(algorithm);
    if (result == nullptr) {
      untried.push_back(algorithm);
    } else if (*result == digest) {
      settle(algorithm);
      return verdict;
    }
  }
  if (untried.empty() || !read_again) return verdict;
  // The guess did not hold: one more read of this file, for the rest.
  DigestSet again(untried);
  read_again(again);
  if (!again.finished()) return verdict;
  for (const DigestAlgorithm algorithm : untried) {
    if (*again.Result(algorithm) == digest) {
      settle(algorithm);
      return verdict;
    }
  }
  return verdict;
}

DigestListJudge::Verdict DigestListJudge::Judge(const DigestLine& line, const DigestSet& digests,
                                                const ReadAgain& read_again) {
  const Results results = [&digests](DigestAlgorithm algorithm) {
    return digests.Result(algorithm);
  };
  // A line of a CRC-32 alone has no digest of its own.
  Verdict verdict{true};
  if (!line.algorithms.empty()) {
    verdict = Judge(line.algorithms, line.digest, results, line.section_named, read_again);
  }
  const bool digest_good = verdict.good && !line.algorithms.empty();
  verdict.good =
      FurtherChecksHold(verdict.good, line.further, results, digests.crc32(), digests.size());
  verdict.by_crc =
      line.algorithms.empty() || (line.further.crc_or_digest && verdict.good && !digest_good);
  return verdict;
}

std::vector<DigestAlgorithm> WithFurtherAlgorithms(std::vector<DigestAlgorithm> main,
                                                   const FurtherChecks& further) {
  for (const ListedDigest& digest : further.digests) {
    for (const DigestAlgorithm algorithm : digest.algorithms) {
      if (std::find(main.begin(), main.end(), algorithm) == main.end()) main.push_back(algorithm);
    }
  }
  return main;
}

bool FurtherChecksHold(bool digest_good, const FurtherChecks& further,
                       const DigestListJudge::Results& results, std::uint32_t crc,
                       std::uint64_t size) {
  if (further.crc_or_digest) return digest_good || (further.crc && *further.crc == crc);
  if (!digest_good) return false;
  if (further.crc && *further.crc != crc) return false;
  if (further.size && *further.size != size) return false;
  for (const ListedDigest& digest : further.digests) {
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
  if (const std::size_t cut = last.find_last_of("/\\"); cut != std::string_view::npos) {
    last.remove_prefix(cut + 1);
  }
  return AsciiUpper(last) == AsciiUpper(file_name);
}

std::optional<DigestLine> FindDigestLineOf(DigestLineReader& reader, std::string_view file_name) {
  DigestLine line;
  while (reader.Next(line)) {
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
