// Feeds any bytes to the digest-list reader (as a file, with reads of varying
// sizes, with and without an algorithm from the name) and to the detection,
// and checks what must hold: entries carry a name and a digest of a length
// their algorithms have, an entry written by the writer reads back alike,
// lines are numbered in order, and the judge picks among a line's candidates
// and asks for one more read of the others at most.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "split_source.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"

namespace {

using zelvo::DigestAlgorithm;
using zelvo::DigestLine;
using zelvo::DigestLineKind;
using zelvo::testing::UnevenSource;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckEntry(const DigestLine& line) {
  Check(!line.name.empty());
  // A line of a CRC-32 alone (rhash's "CRC32 (NAME) = HEX") has no digest.
  if (line.algorithms.empty()) {
    Check(line.further.crc.has_value() && line.digest.empty());
    return;
  }
  for (const zelvo::ListedDigest& further : line.further.digests) {
    Check(!further.algorithms.empty());
    for (const DigestAlgorithm algorithm : further.algorithms) {
      Check(zelvo::DigestSize(algorithm) == further.digest.size());
    }
  }
  for (const DigestAlgorithm algorithm : line.algorithms) {
    Check(zelvo::DigestSize(algorithm) == line.digest.size());
  }
  // coreutils' form escapes every name, b3sum's, rhash's and shasum's every
  // name without CR: it must read back as the same entry.
  const DigestAlgorithm first = line.algorithms.front();
  const zelvo::DigestWriterForm form = zelvo::DigestInfoOf(first).writer;
  if (form == zelvo::DigestWriterForm::kCoreutils ||
      (form == zelvo::DigestWriterForm::kEscapesNoCr &&
       line.name.find('\r') == std::string::npos)) {
    for (const bool tagged : {false, true}) {
      const std::optional<std::string> text =
          zelvo::DigestLineFor(first, tagged, line.name, line.digest);
      Check(text.has_value() && text->back() == '\n');
      const DigestLine again =
          zelvo::ParseDigestLine(std::string_view(*text).substr(0, text->size() - 1), first);
      Check(again.kind == DigestLineKind::kEntry);
      Check(again.name == line.name);
      Check(again.digest == line.digest);
      Check(again.algorithms.front() == first);
    }
  }
}

// Judges the entry by a read of the empty file: the algorithms asked for are
// the line's, and a second read is asked for once at most, for the rest.
void CheckJudge(zelvo::DigestListJudge& judge, const DigestLine& line) {
  // A CRC-32 alone (rhash --bsd --crc32) is judged as an SFV line is.
  if (line.algorithms.empty()) return;
  const std::vector<DigestAlgorithm> first = judge.AlgorithmsFor(line.algorithms);
  Check(!first.empty() && first.size() <= line.algorithms.size());
  for (const DigestAlgorithm algorithm : first) {
    Check(std::find(line.algorithms.begin(), line.algorithms.end(), algorithm) !=
          line.algorithms.end());
  }
  // The read computes the further columns' digests and the CRC-32 too.
  zelvo::DigestSet read(judge.AlgorithmsFor(line), zelvo::NeedsCrc(line.further));
  read.Finish();
  int reads = 0;
  const zelvo::DigestListJudge::Verdict verdict =
      judge.Judge(line, read, [&](zelvo::DigestSet& again) {
        ++reads;
        again.Finish();
      });
  Check(reads <= 1);
  Check(std::find(line.algorithms.begin(), line.algorithms.end(), verdict.algorithm) !=
        line.algorithms.end());
}

// Reads every line of `reader`, checking each.
void ReadAll(zelvo::DigestLineReader& reader) {
  zelvo::DigestListJudge judge;
  DigestLine line;
  std::uint64_t number = 0;
  while (reader.Next(line)) {
    Check(reader.line_number() > number);
    number = reader.line_number();
    if (line.kind == DigestLineKind::kEntry) {
      CheckEntry(line);
      CheckJudge(judge, line);
    }
    if (line.section_named)
      Check(line.kind == DigestLineKind::kEntry && line.algorithms.size() > 1);
    if (line.kind == DigestLineKind::kNotSupported) Check(!line.tag.empty() && !line.name.empty());
    if (line.note != zelvo::DigestLineNote::kNone) Check(line.kind == DigestLineKind::kComment);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::uint32_t seed = size == 0 ? 0 : data[0];
  for (const std::optional<DigestAlgorithm> named :
       {std::optional<DigestAlgorithm>(), std::optional(DigestAlgorithm::kMd5),
        std::optional(DigestAlgorithm::kXxh64), std::optional(DigestAlgorithm::kBlake2b),
        std::optional(DigestAlgorithm::kBlake3)}) {
    UnevenSource source(bytes, seed);
    zelvo::DigestLineReader reader(source, named);
    ReadAll(reader);
  }
  const zelvo::ChecksumListFormat format = zelvo::DetectChecksumList("list", bytes);
  if (format.kind == zelvo::ChecksumListKind::kSfv) Check(!format.named_algorithm);
  if (format.wrapping != zelvo::ListWrapping::kNone)
    Check(format.kind == zelvo::ChecksumListKind::kDigest);
  // Every wrapping over every input: signed parts, armor and signify lines.
  for (const zelvo::ListWrapping wrapping :
       {zelvo::ListWrapping::kClearSigned, zelvo::ListWrapping::kSignify,
        zelvo::ListWrapping::kSignatureOnly}) {
    UnevenSource source(bytes, seed);
    zelvo::DigestLineReader reader(source, std::nullopt, wrapping);
    if (wrapping == zelvo::ListWrapping::kSignatureOnly) {
      DigestLine line;
      Check(!reader.Next(line));
      continue;
    }
    ReadAll(reader);
  }
  return 0;
}
