#include "modes/release_check_reporter.h"

#include <algorithm>
#include <utility>

#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/status_pane.h"
#include "window/status_writer.h"
#include "window/window_read_progress.h"
#include "zelvo/digest.h"
#include "zelvo/file_digests.h"
#include "zelvo/posix_file.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

QString ShownName(const std::string& name) {
  return DisplayPath(QByteArray::fromStdString(name));
}

// "SHA256", "MD5", "BLAKE2b", "XXH128": the tag the algorithm's tool writes.
QString TagText(DigestAlgorithm algorithm) {
  const std::string_view tag = DigestTag(algorithm);
  return QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size()));
}

}  // namespace

ReleaseCheckReporter::ReleaseCheckReporter(Tmainform& form, WindowReadProgress& bar,
                                           StatusPaneWriter& log, StatusPaneWriter& listed,
                                           ReleaseCounts& counts, double list_size)
    : form_(form), bar_(bar), log_(log), listed_(listed), counts_(counts), list_size_(list_size) {}

bool ReleaseCheckReporter::StopRequested() {
  return form_.AbortRequested != 0;
}

void ReleaseCheckReporter::BeginLine(const GroupLine& line, const CheckTask&,
                                     std::uint64_t list_end) {
  // Looked at once per entry, before its line is shown.
  if (form_.AbortRequested != 0) throw Aborted{};
  // The number of entries is not known before the end, so the run's progress
  // is the share of the list read, refined by the current file's percent.
  if (list_size_ > 0) {
    form_.run_progress().Span(std::min(1.0, static_cast<double>(line_start_) / list_size_),
                              std::min(1.0, static_cast<double>(list_end) / list_size_));
  }
  line_start_ = list_end;
  ++counts_.processed;
  if (line.kind == GroupLine::Kind::kNoEntry) return;  // its line comes with EndLine
  const QString shown = ShownName(line.entry.name);
  name_ = LeftCharacters(line.kind == GroupLine::Kind::kSfv ? shown : OneLineName(shown),
                         kPaneNameCharacters);
  log_.Add(EntryProcessingLine(name_));
  form_.PumpMessages();
}

void ReleaseCheckReporter::EndLine(const GroupLine& line, const CheckTask&,
                                   const LineResult& result) {
  // A listed file that cannot be read ends the run with the file layer's report.
  if (result.error) std::rethrow_exception(result.error);
  if (result.verdict == Verdict::kNoEntry) {
    // A line that fits no form, or text outside the signed part (once).
    ++counts_.not_checked;
    log_.Add(line.note == DigestLineNote::kOutsideSignedPart ? OutsideSignedPartLine()
                                                             : NotAChecksumResultLine(line.number));
    form_.PumpMessages();
    return;
  }
  const QString text =
      line.kind == GroupLine::Kind::kSfv ? SfvResult(line, result) : DigestResult(line, result);
  log_.ReplaceLast(text);
  form_.PumpMessages();
}

void ReleaseCheckReporter::ReadAgain(const std::string& path, int folder, DigestSet& digests) {
  FileDigests(path, LookAtFileAt(folder, path), digests, ProgressTarget::kCheckReleaseBar,
              form_.crc_hooks(), folder);
}

QString ReleaseCheckReporter::SfvResult(const GroupLine& line, const LineResult& result) {
  const FileRead& read = result.read;
  // A digest list's CRC-32 line (rhash --bsd --crc32) reads as its other lines do.
  const bool digest_style = !line.tag.empty();
  const QString crc_tag = QStringLiteral("CRC32");
  const QString crc_hex = QString::fromStdString(FormatCrc(read.crc)).toLower();
  switch (result.verdict) {
    case Verdict::kGood:
      bar_.SetPercent(100);
      return digest_style ? GoodDigestResultLine(name_, crc_tag, crc_hex)
                          : GoodResultLine(name_, read.crc);
    case Verdict::kBad:
      bar_.SetPercent(100);
      ++counts_.bad;
      listed_.Add(BadListLine(name_, posix_file::OpenedFileSize(result.opened)));
      return digest_style ? BadDigestResultLine(name_, crc_tag, crc_hex)
                          : BadResultLine(name_, read.crc);
    default:
      break;
  }
  ++counts_.missing;
  listed_.Add(MissingListLine(name_));
  return digest_style ? MissingDigestResultLine(name_, crc_tag) : MissingResultLine(name_);
}

QString ReleaseCheckReporter::DigestResult(const GroupLine& line, const LineResult& result) {
  if (result.verdict == Verdict::kNotSupported) {
    ++counts_.not_checked;
    return NotSupportedResultLine(name_, ShownName(line.tag));
  }
  // Not found, no regular file, or gone before it was read.
  if (result.verdict == Verdict::kMissing) {
    ++counts_.missing;
    listed_.Add(MissingListLine(name_));
    return MissingDigestResultLine(name_, TagText(result.algorithm));
  }
  // The digests read, with those a second read gave the other candidates.
  FileRead read = result.read;
  read.digests.insert(read.digests.end(), result.read_again.begin(), result.read_again.end());
  bar_.SetPercent(100);
  const DigestBytes* digest = read.Result(result.algorithm);
  // Eight digits that matched as a CRC-32, not as the digest, show the CRC-32.
  const bool by_crc = result.verdict == Verdict::kGood && line.further.crc_or_digest &&
                      (digest == nullptr || *digest != line.digest);
  const QString tag = by_crc ? QStringLiteral("CRC32") : TagText(result.algorithm);
  const QString hex = by_crc              ? QString::fromStdString(FormatCrc(read.crc)).toLower()
                      : digest != nullptr ? QString::fromStdString(DigestHex(*digest))
                                          : QString();
  if (result.verdict == Verdict::kGood) return GoodDigestResultLine(name_, tag, hex);
  ++counts_.bad;
  listed_.Add(BadListLine(name_, read.size.value_or(0)));
  return BadDigestResultLine(name_, tag, hex);
}

}  // namespace zelvo::desk
