// Checking against a digest list, for every checker: which digests to compute
// for a line, whether a file's digests match it, and which line names a given
// file. Reads and prints nothing itself.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"

namespace zelvo {

// `main` and the algorithms of every digest in `further`, each once.
std::vector<DigestAlgorithm> WithFurtherAlgorithms(std::vector<DigestAlgorithm> main,
                                                   const FurtherChecks& further);

// The judging of one list's entry lines. Where a line's digest fits several
// algorithms (32 digits: MD5 or XXH128), each is computed in the same read and
// the line is good when one of them matches; the first that matches is then
// the only one computed for the list's later lines that fit it.
class DigestListJudge {
 public:
  // The algorithms to compute for a line whose digest may be in `candidates`,
  // in the order they are tried.
  std::vector<DigestAlgorithm> AlgorithmsFor(std::span<const DigestAlgorithm> candidates) const;
  // ... and those of every further digest the line lists.
  std::vector<DigestAlgorithm> AlgorithmsFor(const DigestLine& line) const {
    return WithFurtherAlgorithms(AlgorithmsFor(line.algorithms), line.further);
  }

  struct Verdict {
    bool good = false;
    // The algorithm that matched; for a bad file, the first of AlgorithmsFor.
    DigestAlgorithm algorithm = DigestAlgorithm::kMd5;
    // The line's CRC-32 told, not `algorithm`: a line of a CRC-32 alone, or
    // eight digits that matched as a CRC-32.
    bool by_crc = false;
  };
  // What a read computed: the result of an algorithm, nullptr when not computed.
  using Results = std::function<const DigestBytes*(DigestAlgorithm)>;
  // Judges a line whose digest `digest` may be in `candidates` by the
  // results of its file's read; an algorithm not computed never matches.
  Verdict Judge(std::span<const DigestAlgorithm> candidates, const DigestBytes& digest,
                const Results& results);
  // Judges `digests`, finished and holding AlgorithmsFor(line) (and the
  // CRC-32 where NeedsCrc(line)), against the entry `line`: its digest and
  // every further check.
  Verdict Judge(const DigestLine& line, const DigestSet& digests);

 private:
  std::vector<DigestAlgorithm> settled_;
};

// Whether the read of a line's file needs its CRC-32.
inline bool NeedsCrc(const FurtherChecks& further) {
  return further.crc.has_value();
}

// Whether a line holds for its file, `digest_good` telling whether its own
// digest matched: every further digest matches one of its algorithms
// (`results`), a listed CRC-32 and size equal `crc` and `size`. Where the
// CRC-32 is another reading of the digest, either matching is enough.
bool FurtherChecksHold(bool digest_good, const FurtherChecks& further,
                       const DigestListJudge::Results& results, std::uint32_t crc,
                       std::uint64_t size);

// Whether `line` (an entry or a line of an algorithm not supported) names the
// file `file_name` (a bare name): the last part of the line's name, after its
// last "/" or "\", equals `file_name` in any ASCII letter case.
bool DigestLineNamesFile(const DigestLine& line, std::string_view file_name);

// Reads `reader` to the first line that names `file_name` (DigestLineNamesFile);
// none when no line does. Throws FileError when the reader does.
std::optional<DigestLine> FindDigestLineOf(DigestLineReader& reader, std::string_view file_name);

// DetectChecksumListFile, with a file that cannot be read taken for an SFV:
// the SFV reader then reports the error as it does for any SFV file.
ChecksumListFormat ChecksumListFormatOrSfv(const std::string& path);

}  // namespace zelvo
