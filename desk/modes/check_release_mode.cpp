#include "modes/check_release_mode.h"

#include <algorithm>
#include <utility>

#include "window/art_pixmap.h"
#include "window/button_keys.h"
#include "window/drop_target.h"
#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/operation_lock.h"
#include "window/path_item.h"
#include "window/run_progress.h"
#include "window/run_scope.h"
#include "window/start_click_guard.h"
#include "window/status_pane.h"
#include "window/status_pane_saving.h"
#include "window/status_writer.h"
#include "zelvo/crc32.h"
#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/file_digests.h"
#include "zelvo/file_search.h"
#include "zelvo/line_end_repair.h"
#include "zelvo/line_reader.h"
#include "zelvo/listed_file_check.h"
#include "zelvo/posix_file.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

const QString kIdleCaption = QStringLiteral("Perform SFV Check Now!");
const QString kAbortCaption = QStringLiteral("Abort");

QString ShownName(const std::string& name) {
  return DisplayPath(QByteArray::fromStdString(name));
}

// "SHA256", "MD5", "BLAKE2b", "XXH128": the tag the algorithm's tool writes.
QString TagText(DigestAlgorithm algorithm) {
  const std::string_view tag = DigestTag(algorithm);
  return QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size()));
}

// The SFV file's bytes, with the window's events handled before each block is
// read: a line without a line end can run for gigabytes, and the reader skips
// what it does not keep block by block, so Abort and repaints stay live.
class PumpingByteSource : public ByteSource {
 public:
  PumpingByteSource(ByteSource& source, Tmainform& form) : source_(source), form_(form) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    form_.PumpMessages();
    return source_.Read(buffer, size);
  }

 private:
  ByteSource& source_;
  Tmainform& form_;
};

}  // namespace

CheckReleaseMode::CheckReleaseMode(Tmainform& form) : QObject(&form), form_(form) {
  setObjectName(QStringLiteral("CheckReleaseMode"));
  BuildControls();
  SetTabOrder();
  ConnectHandlers();
}

void CheckReleaseMode::BuildControls() {
  QWidget* panel = form_.Check_All_Panel;

  Image1 = new QLabel(panel);
  Image1->setGeometry(2, 2, 177, 391);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(
      ArtPixmap(QStringLiteral(":/art/hint_check_release.png"), Image1->devicePixelRatio()));

  ChA_SFV_Select = new QPushButton(QStringLiteral("SFV File..."), panel);
  ChA_SFV_Select->setGeometry(184, 16, 113, 20);

  ChA_SFV_FN_Edit = new QLineEdit(panel);
  ChA_SFV_FN_Edit->setGeometry(304, 18, 375, 15);
  ChA_SFV_FN_Edit->setFrame(false);

  ChA_CheckNow = new QPushButton(kIdleCaption, panel);
  ChA_CheckNow->setGeometry(184, 40, 497, 25);

  Status2 = MakeStatusPane(panel, 184, 104, 497, 145);

  OfferStatusPaneSaving(Status2, form_.dialogs());
  AddStatusLine(Status2, QStringLiteral("Status: Ready..."));
  AddStatusLine(Status2, QString());

  Status2b = MakeStatusPane(panel, 184, 264, 497, 113);

  OfferStatusPaneSaving(Status2b, form_.dialogs());
  AddStatusLine(Status2b, QStringLiteral("(only bad and missing files will be listed here)"));
  AddStatusLine(Status2b, QString());

  // Named as in the form layout, so the controls can be found by name.
  const std::pair<QWidget*, const char*> names[] = {
      {Image1, "Image1"},
      {ChA_SFV_Select, "ChA_SFV_Select"},
      {ChA_SFV_FN_Edit, "ChA_SFV_FN_Edit"},
      {ChA_CheckNow, "ChA_CheckNow"},
      {Status2, "Status2"},
      {Status2b, "Status2b"},
  };
  for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));

  // What screen readers call the controls that have no caption of their own,
  // and the text the hint card shows.
  Image1->setAccessibleName(QStringLiteral("SFV Check (whole release)"));
  Image1->setAccessibleDescription(QStringLiteral(
      "Select an SFV file and click the button. Every file listed in the SFV file is checked. The "
      "output is a list of good, bad and missing files. How long the check takes depends mainly "
      "on the speed of your disk."));
  ChA_SFV_FN_Edit->setAccessibleName(QStringLiteral("SFV file name"));
  Status2->setAccessibleName(QStringLiteral("Status"));
  Status2b->setAccessibleName(QStringLiteral("Bad and missing files"));

  for (QWidget* control : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Status2),
                           static_cast<QWidget*>(Status2b)}) {
    form_.InstallGlowReset(control);
  }

  // The button is this mode's Abort button during its own runs; other runs take it out of use.
  form_.operation_lock().Guard(ChA_CheckNow, this, OperationLock::During::OtherRuns);
}

void CheckReleaseMode::SetTabOrder() {
  QWidget::setTabOrder(ChA_SFV_Select, ChA_SFV_FN_Edit);
  QWidget::setTabOrder(ChA_SFV_FN_Edit, ChA_CheckNow);
  QWidget::setTabOrder(ChA_CheckNow, Status2);
  QWidget::setTabOrder(Status2, Status2b);
}

void CheckReleaseMode::ConnectHandlers() {
  connect(ChA_SFV_Select, &QPushButton::clicked, this,
          [this] { form_.Guarded([this] { ChA_SFV_SelectClick(); }); });
  connect(ChA_CheckNow, &QPushButton::clicked, this,
          [this] { form_.Guarded([this] { ChA_CheckNowClick(); }); });
  // The button becomes "Abort" under the pointer: a double-click starts one run.
  GuardStartClicks({ChA_CheckNow});

  // An SFV file or a digest list dropped on this panel or on the intro view is checked at once.
  const auto accepts = [this](const QList<QByteArray>& paths) {
    return (form_.ShowsIntro() || !form_.Check_All_Panel->isHidden()) &&
           !form_.operation_lock().busy() &&
           std::any_of(paths.begin(), paths.end(), IsChecksumListPath);
  };
  const auto check = [this](const QList<QByteArray>& paths) {
    StartCheck(*std::find_if(paths.begin(), paths.end(), IsChecksumListPath));
  };
  for (QWidget* control : {form_.IntroPanel, static_cast<QWidget*>(ChA_SFV_FN_Edit),
                           Status2->viewport(), Status2b->viewport()}) {
    DropTarget::Install(control, accepts, check);
  }
}

void CheckReleaseMode::ChA_SFV_SelectClick() {
  const std::optional<QString> chosen = form_.dialogs().RunFileDialog(Tmainform::OpenDialog2);
  if (chosen) ChA_SFV_FN_Edit->setText(*chosen);
}

void CheckReleaseMode::StartCheck(const QByteArray& sfv_path) {
  form_.cmdLabel2Click();
  SetFieldPath(ChA_SFV_FN_Edit, sfv_path);
  form_.Guarded([this] { ChA_CheckNowClick(); });
}

void CheckReleaseMode::ChA_CheckNowClick() {
  if (ChA_CheckNow->text() == kAbortCaption) {
    RequestAbort();
    return;
  }
  if (form_.operation_lock().busy()) return;  // one long operation at a time
  const QByteArray sfv_path = FieldPath(ChA_SFV_FN_Edit);
  if (sfv_path.isEmpty()) {
    form_.dialogs().ShowInfoBox(QStringLiteral("Small hint :)"),
                                QStringLiteral("You need to select a SFV file first!"),
                                BoxOwner::FreeStanding);
    return;
  }
  if (!IsExistingFile(sfv_path.toStdString())) {
    form_.dialogs().ShowInfoBox(QStringLiteral("Sorry"),
                                QStringLiteral("The SFV file you specified was not found."),
                                BoxOwner::FreeStanding);
    return;
  }
  RunScope run(form_, this, {Status2, Status2b});
  if (!run.began()) return;
  // A run that an error ends leaves the button ready for the next one.
  run.SetEndAction([this] {
    ChA_CheckNow->setText(kIdleCaption);
    ChA_CheckNow->setEnabled(true);
    if (focus_follows_run_) ChA_CheckNow->setFocus();
    focus_follows_run_ = false;
  });
  RunCheck(run, sfv_path);
}

void CheckReleaseMode::RequestAbort() {
  form_.AbortRequested = 1;
  ChA_CheckNow->setText(kIdleCaption);
  // The aborted run still reads its remaining lines: until it has ended, the
  // button starts nothing.
  if (form_.operation_lock().running_owner() == this) {
    focus_follows_run_ = HoldsFocus(ChA_CheckNow);
    ChA_CheckNow->setEnabled(false);
  }
  form_.PumpMessages();
}

void CheckReleaseMode::RunCheck(RunScope& run, const QByteArray& sfv_path) {
  ReleaseCounts counts;
  form_.AbortRequested = 0;
  ChA_CheckNow->setText(kAbortCaption);

  // Fixed before the current directory moves, so a path typed relative to the
  // old one still names the same file.
  const std::string path = AbsoluteFsPath(sfv_path).toStdString();
  const PathParts parts = SplitPath(path);
  // Listed names are looked for in this folder, whatever folder is current
  // later; whether it can be made current does not matter.
  const std::string directory = parts.directory;
  posix_file::ChangeDirectory(directory);

  StatusPaneWriter& log = run.pane(0);
  StatusPaneWriter& listed = run.pane(1);
  log.Clear();
  listed.Clear();

  // An SFV, or a digest list (SHA256SUMS, .md5, ...): its name, else its first lines, tell.
  const ChecksumListFormat format = ChecksumListFormatOrSfv(path);
  const bool digest_list = format.kind == ChecksumListKind::kDigest;
  log.Add(digest_list ? ProcessingChecksumFileLine(ShownName(parts.name))
                      : ProcessingSfvLine(ShownName(parts.name)));
  log.Add(QString());
  form_.PumpMessages();

  // A file that cannot be repaired (no SFV text, a read-only folder, a full
  // disk) is read as it stands; bare LFs end lines all the same. A digest
  // list is never rewritten: some of its readers take no CR LF.
  if (!digest_list) RepairLineEnds(path, [this] { form_.PumpMessages(); });
  {
    FileByteSource file(path);
    PumpingByteSource source(file, form_);
    ListChecking checking{log, listed, counts, directory,
                          static_cast<double>(posix_file::SizeIfKnown(path).value_or(0))};
    if (digest_list) {
      CheckDigestLines(source, format, checking);
    } else {
      CheckSfvLines(run, source, checking);
    }
  }  // the list file is closed here

  log.Add(QStringLiteral(" "));
  const QString summary = SummaryLine(counts);
  log.Add(summary);
  const QString not_every_file = NotEveryFileCheckedLine(counts.not_checked);
  if (!not_every_file.isEmpty()) log.Add(not_every_file);
  run.SetSummary(not_every_file.isEmpty() ? summary : summary + u'\n' + not_every_file);
  log.Add(QString());
  log.Add(QStringLiteral("Status: Ready..."));
  ChA_CheckNow->setText(kIdleCaption);
  listed.Add(QStringLiteral("---"));
}

void CheckReleaseMode::ListChecking::LineRead(RunProgress& progress, std::uint64_t bytes_consumed) {
  // The number of entries is not known before the end, so the run's progress
  // is the share of the list read, refined by the current file's percent.
  if (list_size > 0) {
    progress.Span(std::min(1.0, static_cast<double>(line_start) / list_size),
                  std::min(1.0, static_cast<double>(bytes_consumed) / list_size));
  }
  line_start = bytes_consumed;
}

void CheckReleaseMode::ShowResult(ListChecking& checking) {
  checking.log.ReplaceLast(checking.result_line);
  form_.PumpMessages();
}

void CheckReleaseMode::CheckSfvLines(RunScope& run, ByteSource& source, ListChecking& checking) {
  WorkPool& readers = run.Readers(checking.directory);
  LineReader reader(source, kCheckReleaseRules.reading);
  std::string line;
  while (reader.Next(line)) {
    checking.LineRead(form_.run_progress(), reader.bytes_consumed());
    const LineOutcome outcome = ClassifyLine(std::move(line), kCheckReleaseRules);
    if (outcome.kind != LineKind::kEntry) continue;
    // Looked at once per line: a file whose check has begun is finished.
    if (form_.AbortRequested == 0) {
      checking.result_line = CheckEntry(outcome, checking.names, checking.directory,
                                        checking.counts, checking.log, checking.listed, readers);
    }
    ShowResult(checking);
  }
}

void CheckReleaseMode::CheckDigestLines(ByteSource& source, const ChecksumListFormat& format,
                                        ListChecking& checking) {
  DigestLineReader reader(source, format);
  DigestListJudge judge;
  DigestLine line;
  while (reader.Next(line)) {
    checking.LineRead(form_.run_progress(), reader.bytes_consumed());
    if (line.kind == DigestLineKind::kComment) continue;
    // Looked at once per line: a file whose check has begun is finished.
    if (form_.AbortRequested == 0) checking.result_line = CheckDigestEntry(line, judge, checking);
    ShowResult(checking);
  }
}

QString CheckReleaseMode::CheckDigestEntry(const DigestLine& line, DigestListJudge& judge,
                                           ListChecking& checking) {
  const QString name = LeftCharacters(OneLineName(ShownName(line.name)), kPaneNameCharacters);
  checking.log.Add(EntryProcessingLine(name));
  form_.PumpMessages();
  ++checking.counts.processed;
  if (line.kind == DigestLineKind::kNotSupported) {
    ++checking.counts.not_checked;
    return NotSupportedResultLine(name, ShownName(line.tag));
  }

  const std::vector<DigestAlgorithm> algorithms = judge.AlgorithmsFor(line);
  DigestSet digests(algorithms, NeedsCrc(line.further), line.further.universal_newlines);
  if (const std::optional<ListedNameResolver::Found> found =
          checking.names.Find(checking.directory, line.name)) {
    FileDigests(found->path, found->facts, digests, ProgressTarget::kCheckReleaseBar,
                form_.crc_hooks());
  }
  // A line of a CRC-32 alone (rhash --bsd --crc32) names no algorithm.
  const QString crc_tag = QStringLiteral("CRC32");
  // Not found, no regular file, or gone before it was read.
  if (!digests.finished()) {
    ++checking.counts.missing;
    checking.listed.Add(MissingListLine(name));
    return MissingDigestResultLine(name,
                                   algorithms.empty() ? crc_tag : TagText(algorithms.front()));
  }
  const DigestListJudge::Verdict verdict = judge.Judge(line, digests);
  const QString tag = verdict.by_crc ? crc_tag : TagText(verdict.algorithm);
  const QString hex = verdict.by_crc
                          ? QString::fromStdString(FormatCrc(digests.crc32())).toLower()
                          : QString::fromStdString(DigestHex(*digests.Result(verdict.algorithm)));
  if (verdict.good) return GoodDigestResultLine(name, tag, hex);
  ++checking.counts.bad;
  checking.listed.Add(BadListLine(name, digests.size()));
  return BadDigestResultLine(name, tag, hex);
}

QString CheckReleaseMode::CheckEntry(const LineOutcome& entry, ListedNameResolver& names,
                                     const std::string& directory, ReleaseCounts& counts,
                                     StatusPaneWriter& log, StatusPaneWriter& listed,
                                     WorkPool& readers) {
  const QString name = LeftCharacters(ShownName(entry.name), kPaneNameCharacters);
  log.Add(EntryProcessingLine(name));
  form_.PumpMessages();
  ++counts.processed;

  const ListedFileCheck check = CheckListedFile(
      names, directory, entry, [this, &readers](const std::string& file, const FileFacts& facts) {
        return FileCrc32(file, facts, ProgressTarget::kCheckReleaseBar, form_.crc_hooks(),
                         &readers);
      });
  switch (check.state) {
    case ListedFileState::kGood:
      return GoodResultLine(name, check.crc);
    case ListedFileState::kBad:
      ++counts.bad;
      listed.Add(BadListLine(name, posix_file::OpenedFileSize(check.path)));
      return BadResultLine(name, check.crc);
    case ListedFileState::kMissing:
      break;
  }
  ++counts.missing;
  listed.Add(MissingListLine(name));
  return MissingResultLine(name);
}

}  // namespace zelvo::desk
