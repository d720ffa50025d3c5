#include "modes/release_check_reporter.h"

#include <algorithm>
#include <utility>

#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/status_pane.h"
#include "window/status_writer.h"
#include "window/window_read_progress.h"
#include "zelvo/digest.h"
#include "zelvo/entry_judge.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/posix_file.h"
#include "zelvo/streamed_task.h"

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

CheckTask ReleaseCheckReporter::Queue(const std::string& directory, GroupLine line,
                                      std::uint64_t bytes_consumed, SharedNameResolver& names) {
  Turn& turn = turns_.emplace_back(Turn{std::move(line), bytes_consumed});
  return StreamedTask(directory, turn.line, names, judge_);
}

void ReleaseCheckReporter::Begin(const CheckTask&) {
  // Looked at once per entry, before its line is shown.
  if (form_.AbortRequested != 0) throw Aborted{};
  const Turn& turn = turns_.front();
  // The number of entries is not known before the end, so the run's progress
  // is the share of the list read, refined by the current file's percent.
  if (list_size_ > 0) {
    form_.run_progress().Span(std::min(1.0, static_cast<double>(line_start_) / list_size_),
                              std::min(1.0, static_cast<double>(turn.line_end) / list_size_));
  }
  line_start_ = turn.line_end;
  const QString shown = ShownName(turn.line.entry.name);
  name_ = LeftCharacters(turn.line.kind == GroupLine::Kind::kSfv ? shown : OneLineName(shown),
                         kPaneNameCharacters);
  log_.Add(EntryProcessingLine(name_));
  form_.PumpMessages();
  ++counts_.processed;
}

void ReleaseCheckReporter::End(const CheckTask&, const CheckOutcome& outcome) {
  const Turn turn = std::move(turns_.front());
  turns_.pop_front();
  // A listed file that cannot be read ends the run with the file layer's report.
  if (outcome.error) std::rethrow_exception(outcome.error);
  const QString result = turn.line.kind == GroupLine::Kind::kSfv ? SfvResult(turn.line, outcome)
                                                                 : DigestResult(turn.line, outcome);
  log_.ReplaceLast(result);
  form_.PumpMessages();
}

QString ReleaseCheckReporter::SfvResult(const GroupLine& line, const CheckOutcome& outcome) {
  FileRead read;
  read.found = outcome.result.state != ListedFileState::kMissing;
  read.crc = outcome.crc;
  // A digest list's CRC-32 line (rhash --bsd --crc32) reads as its other lines do.
  const bool digest_style = !line.tag.empty();
  const QString crc_tag = QStringLiteral("CRC32");
  const QString crc_hex = QString::fromStdString(FormatCrc(read.crc)).toLower();
  switch (JudgeEntry(line, read, judge_)) {
    case Verdict::kGood:
      bar_.SetPercent(100);
      return digest_style ? GoodDigestResultLine(name_, crc_tag, crc_hex)
                          : GoodResultLine(name_, read.crc);
    case Verdict::kBad:
      bar_.SetPercent(100);
      ++counts_.bad;
      listed_.Add(BadListLine(name_, posix_file::OpenedFileSize(outcome.result.path)));
      return digest_style ? BadDigestResultLine(name_, crc_tag, crc_hex)
                          : BadResultLine(name_, read.crc);
    default:
      break;
  }
  ++counts_.missing;
  listed_.Add(MissingListLine(name_));
  return digest_style ? MissingDigestResultLine(name_, crc_tag) : MissingResultLine(name_);
}

QString ReleaseCheckReporter::DigestResult(const GroupLine& line, const CheckOutcome& outcome) {
  if (line.kind == GroupLine::Kind::kNotSupported) {
    ++counts_.not_checked;
    return NotSupportedResultLine(name_, ShownName(line.tag));
  }
  FileRead read;
  if (line.file != kNoFile && outcome.digests) {
    read = ReadOfDigests(*outcome.digests, ReadAlgorithms(line, line.algorithms), outcome.crc);
  }
  DigestAlgorithm algorithm = DigestAlgorithm::kMd5;
  const Verdict verdict = JudgeEntry(line, read, judge_, &algorithm);
  // Not found, no regular file, or gone before it was read.
  if (verdict == Verdict::kMissing) {
    ++counts_.missing;
    listed_.Add(MissingListLine(name_));
    return MissingDigestResultLine(name_, TagText(judge_.AlgorithmsFor(line.algorithms).front()));
  }
  bar_.SetPercent(100);
  const DigestBytes* digest = read.Result(algorithm);
  // Eight digits that matched as a CRC-32, not as the digest, show the CRC-32.
  const bool by_crc = verdict == Verdict::kGood && line.further.crc_or_digest &&
                      (digest == nullptr || *digest != line.digest);
  const QString tag = by_crc ? QStringLiteral("CRC32") : TagText(algorithm);
  const QString hex = by_crc ? QString::fromStdString(FormatCrc(read.crc)).toLower()
                      : digest != nullptr ? QString::fromStdString(DigestHex(*digest))
                                          : QString();
  if (verdict == Verdict::kGood) return GoodDigestResultLine(name_, tag, hex);
  ++counts_.bad;
  listed_.Add(BadListLine(name_, outcome.digests->size()));
  return BadDigestResultLine(name_, tag, hex);
}

}  // namespace zelvo::desk
