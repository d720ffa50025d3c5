// Feeds any bytes to the digest-list reader (as a file, with reads of varying
// sizes, with and without an algorithm from the name) and to the detection,
// and checks what must hold: entries carry a name and a digest of a length
// their algorithms have, and an entry written by the writer reads back alike.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "split_source.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_lines.h"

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
    DigestLine line;
    while (reader.Next(line)) {
      if (line.kind == DigestLineKind::kEntry) CheckEntry(line);
      if (line.kind == DigestLineKind::kNotSupported)
        Check(!line.tag.empty() && !line.name.empty());
    }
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
    DigestLine line;
    while (reader.Next(line)) {
      if (line.kind == DigestLineKind::kEntry) CheckEntry(line);
      if (line.note != zelvo::DigestLineNote::kNone) Check(line.kind == DigestLineKind::kComment);
      Check(wrapping != zelvo::ListWrapping::kSignatureOnly);
    }
  }
  return 0;
}
