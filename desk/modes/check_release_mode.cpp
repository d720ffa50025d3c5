#include "modes/check_release_mode.h"

#include <QPixmap>
#include <algorithm>
#include <utility>

#include "window/button_keys.h"
#include "window/drop_target.h"
#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/operation_lock.h"
#include "window/run_progress.h"
#include "window/run_scope.h"
#include "window/start_click_guard.h"
#include "window/status_pane.h"
#include "window/status_pane_saving.h"
#include "window/status_writer.h"
#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/line_end_repair.h"
#include "zelvo/line_reader.h"
#include "zelvo/listed_file_check.h"
#include "zelvo/posix_file.h"

namespace zelvo::desk {
namespace {

const QString kIdleCaption = QStringLiteral("Perform SFV Check Now!");
const QString kAbortCaption = QStringLiteral("Abort");

QString ShownName(const std::string& name) {
  return DisplayPath(QByteArray::fromStdString(name));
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
  Image1->setPixmap(QPixmap(QStringLiteral(":/art/hint_check_release.png")));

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

  // An SFV file dropped on this panel or on the intro view is checked at once.
  const auto accepts = [this](const QStringList& paths) {
    return (form_.ShowsIntro() || !form_.Check_All_Panel->isHidden()) &&
           !form_.operation_lock().busy() && std::any_of(paths.begin(), paths.end(), IsSfvPath);
  };
  const auto check = [this](const QStringList& paths) {
    StartCheck(*std::find_if(paths.begin(), paths.end(), IsSfvPath));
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

void CheckReleaseMode::StartCheck(const QString& sfv_path) {
  form_.cmdLabel2Click();
  ChA_SFV_FN_Edit->setText(sfv_path);
  form_.Guarded([this] { ChA_CheckNowClick(); });
}

void CheckReleaseMode::ChA_CheckNowClick() {
  if (ChA_CheckNow->text() == kAbortCaption) {
    RequestAbort();
    return;
  }
  if (form_.operation_lock().busy()) return;  // one long operation at a time
  const QString sfv_path = ChA_SFV_FN_Edit->text();
  if (sfv_path.isEmpty()) {
    form_.dialogs().ShowInfoBox(QStringLiteral("Small hint :)"),
                                QStringLiteral("You need to select a SFV file first!"),
                                BoxOwner::FreeStanding);
    return;
  }
  if (!IsExistingFile(FsName(sfv_path))) {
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

void CheckReleaseMode::RunCheck(RunScope& run, const QString& sfv_path) {
  ReleaseCounts counts;
  form_.AbortRequested = 0;
  ChA_CheckNow->setText(kAbortCaption);

  // Fixed before the current directory moves, so a path typed relative to the
  // old one still names the same file.
  const std::string path = AbsoluteFsPath(FsPath(sfv_path)).toStdString();
  const PathParts parts = SplitPath(path);
  // Listed names are looked for in this folder, whatever folder is current
  // later; whether it can be made current does not matter.
  const std::string directory = parts.directory;
  posix_file::ChangeDirectory(directory);

  StatusPaneWriter& log = run.pane(0);
  StatusPaneWriter& listed = run.pane(1);
  log.Clear();
  listed.Clear();
  // The number of entries is not known before the end, so the run's progress
  // is the share of the SFV file read, refined by the current file's percent.
  RunProgress& progress = form_.run_progress();

  log.Add(ProcessingSfvLine(ShownName(parts.name)));
  log.Add(QString());
  form_.PumpMessages();

  // A file that cannot be repaired (no SFV text, a read-only folder, a full
  // disk) is read as it stands; bare LFs end lines all the same.
  RepairLineEnds(path, [this] { form_.PumpMessages(); });
  {
    WorkPool& readers = run.Readers(directory);
    FileByteSource file(path);
    PumpingByteSource source(file, form_);
    LineReader reader(source, kCheckReleaseRules.reading);
    const auto sfv_size = static_cast<double>(posix_file::SizeIfKnown(path).value_or(0));
    std::uint64_t line_start = 0;
    ListedNameResolver names;  // each folder listed at most once per run
    QString result_line;
    std::string line;
    while (reader.Next(line)) {
      if (sfv_size > 0) {
        progress.Span(static_cast<double>(line_start) / sfv_size,
                      static_cast<double>(reader.bytes_consumed()) / sfv_size);
      }
      line_start = reader.bytes_consumed();
      const LineOutcome outcome = ClassifyLine(std::move(line), kCheckReleaseRules);
      if (outcome.kind != LineKind::kEntry) continue;
      // Looked at once per line: a file whose check has begun is finished.
      if (form_.AbortRequested == 0) {
        result_line = CheckEntry(outcome, names, directory, counts, log, listed, readers);
      }
      log.ReplaceLast(result_line);
      form_.PumpMessages();
    }
  }  // the SFV file is closed here

  log.Add(QStringLiteral(" "));
  const QString summary = SummaryLine(counts);
  log.Add(summary);
  run.SetSummary(summary);
  log.Add(QString());
  log.Add(QStringLiteral("Status: Ready..."));
  ChA_CheckNow->setText(kIdleCaption);
  listed.Add(QStringLiteral("---"));
}

QString CheckReleaseMode::CheckEntry(const LineOutcome& entry, ListedNameResolver& names,
                                     const std::string& directory, ReleaseCounts& counts,
                                     StatusPaneWriter& log, StatusPaneWriter& listed,
                                     WorkPool& readers) {
  const QString name = LeftCharacters(ShownName(entry.name), kPaneNameCharacters);
  log.Add(EntryProcessingLine(name));
  form_.PumpMessages();
  ++counts.processed;

  const ListedFileCheck check =
      CheckListedFile(names, directory, entry, [this, &readers](const std::string& file) {
        return FileCrc32(file, ProgressTarget::kCheckReleaseBar, form_.crc_hooks(), &readers);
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
