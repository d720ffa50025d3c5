#include "modes/single_check_reporter.h"

#include <utility>

#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/status_pane.h"
#include "window/status_writer.h"
#include "window/window_read_progress.h"
#include "zelvo/crc32.h"
#include "zelvo/file_digests.h"
#include "zelvo/line_reader.h"

namespace zelvo::desk {

SingleCheckReporter::SingleCheckReporter(Tmainform& form, WindowReadProgress& bar,
                                         StatusPaneWriter& pane, std::string list_path,
                                         const ChecksumListFormat& format, std::size_t targets)
    : form_(form),
      bar_(bar),
      pane_(pane),
      list_path_(std::move(list_path)),
      format_(format),
      targets_(targets) {}

CheckTask SingleCheckReporter::Queue(const QByteArray& path) {
  const QByteArray fs_name = BareName(path);
  Turn turn{path.toStdString(), fs_name.toStdString(),
            LeftCharacters(DisplayPath(fs_name), kStatusNameCharacters), std::nullopt};
  // The target is read by its path as it stands.
  CheckTask task;
  task.entry = {LineKind::kEntry, turn.fs_name, {}};
  task.file = GivenFile{turn.path, LookAtFile(turn.path)};
  if (format_.kind == ChecksumListKind::kDigest) {
    // The list is read from its start for every target; the first line that
    // names the target decides, and the target is read only when one does.
    turn.line = [&] {
      FileByteSource source(list_path_);
      DigestLineReader reader(source, format_);
      return FindDigestLineOf(reader, turn.fs_name);
    }();
    if (!turn.line || turn.line->kind == DigestLineKind::kNotSupported ||
        !task.file->facts->regular) {
      task.reads = false;
    } else {
      // One read for every digest the line may be in; the judge decides at its turn.
      task.digests = {judge_.AlgorithmsFor(*turn.line), false};
    }
  }
  turns_.push_back(std::move(turn));
  return task;
}

void SingleCheckReporter::Begin(const CheckTask&) {
  form_.run_progress().FileOf(static_cast<std::size_t>(tested_), targets_);
  pane_.Add(TargetProcessingLine(turns_.front().name));
  form_.PumpMessages();
}

void SingleCheckReporter::End(const CheckTask&, const CheckOutcome& outcome) {
  const Turn turn = std::move(turns_.front());
  turns_.pop_front();
  // A target that cannot be read ends the run with the file layer's report.
  if (outcome.error) std::rethrow_exception(outcome.error);
  QString tag;
  const TargetVerdict verdict = format_.kind == ChecksumListKind::kDigest
                                    ? DigestVerdict(turn, outcome, tag)
                                    : SfvVerdict(turn, outcome);
  if (verdict == TargetVerdict::kNotChecked) {
    ++not_checked_;
  } else if (verdict != TargetVerdict::kGood) {
    ++failed_;
  }
  pane_.ReplaceLast(ResultLine(verdict, turn.name, tag));
  form_.PumpMessages();
  ++tested_;
}

TargetVerdict SingleCheckReporter::SfvVerdict(const Turn& turn, const CheckOutcome& outcome) const {
  std::optional<std::uint32_t> crc = outcome.crc;
  // A target that is not there (or is no regular file) has no CRC, and is never good.
  if (*crc == kMissingFileCrc && !IsExistingFile(turn.path)) {
    crc.reset();
  } else {
    bar_.SetPercent(100);
  }
  // The SFV is read from its start for every target and closed before the result shows.
  FileByteSource source(list_path_);
  return LookUpTarget(source, turn.fs_name, crc);
}

TargetVerdict SingleCheckReporter::DigestVerdict(const Turn& turn, const CheckOutcome& outcome,
                                                 QString& tag) {
  if (!turn.line) return TargetVerdict::kNotListed;
  if (turn.line->kind == DigestLineKind::kNotSupported) {
    tag = DisplayPath(QByteArray::fromStdString(turn.line->tag));
    return TargetVerdict::kNotChecked;
  }
  // A target that is not there (or is no regular file) is never good.
  if (!outcome.digests || !outcome.digests->finished()) return TargetVerdict::kBad;
  bar_.SetPercent(100);
  // The likeliest algorithm did not give the digest: one more read for the others.
  const std::string& path = turn.path;
  const bool good = judge_
                        .Judge(*turn.line, *outcome.digests,
                               [&](DigestSet& others) {
                                 if (path.empty()) return;
                                 FileDigests(path, LookAtFile(path), others,
                                             ProgressTarget::kCheckSingleBar, form_.crc_hooks());
                               })
                        .good;
  return good ? TargetVerdict::kGood : TargetVerdict::kBad;
}

}  // namespace zelvo::desk
