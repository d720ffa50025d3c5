#include "zelvo/digest_list_check.h"

#include <algorithm>

#include "zelvo/ascii_case.h"
#include "zelvo/file_error.h"

namespace zelvo {

std::vector<DigestAlgorithm> DigestListJudge::AlgorithmsFor(
    std::span<const DigestAlgorithm> candidates) const {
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
    if (algorithms.size() > 1) settled_.push_back(algorithm);
    return {true, algorithm};
  }
  Verdict bad;
  if (!algorithms.empty()) bad.algorithm = algorithms.front();
  return bad;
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
