#include "modes/check_release_mode.h"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "modes/list_signature_check.h"
#include "modes/release_check_reporter.h"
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
#include "window/window_read_progress.h"
#include "zelvo/crc32.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/file_search.h"
#include "zelvo/line_end_repair.h"
#include "zelvo/list_check.h"
#include "zelvo/list_entries.h"
#include "zelvo/posix_file.h"
#include "zelvo/reader_count.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/sfv_tree.h"
#include "zelvo/signature_text.h"

namespace zelvo::desk {
namespace {

const QString kIdleCaption = QStringLiteral("Perform SFV Check Now!");
const QString kAbortCaption = QStringLiteral("Abort");

QString ShownName(const std::string& name) {
  return DisplayPath(QByteArray::fromStdString(name));
}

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
  form_.PumpMessages();
  // Its signature first: what it proves stands above what the list claims.
  // A signed list is opened once, so that its lines are read from the bytes
  // the signature was checked over, whatever takes its name meanwhile.
  posix_file::UniqueFd opened(posix_file::OpenForReadingOrNone(path));
  const ListSignatureCheck signature = CheckListSignatures(
      path, [this] { form_.PumpMessages(); }, opened.get());
  for (const std::string& line : signature.lines) log.Add(OneLineName(ShownName(line)));
  log.Add(QString());
  form_.PumpMessages();

  // A file that cannot be repaired (no SFV text, a read-only folder, a full
  // disk) is read as it stands; bare LFs end lines all the same. A digest
  // list is never rewritten: some of its readers take no CR LF. Nor is a
  // signed list: its line ends are part of what was signed.
  if (!signature.is_signed) opened.Reset();  // read as it stands after any repair
  if (!digest_list && !signature.is_signed) {
    RepairLineEnds(path, [this] { form_.PumpMessages(); });
  }
  SfvToCheck list{directory, parts.name, parts.name};
  list.kind = format.kind;
  list.named_algorithm = format.named_algorithm;
  list.wrapping = format.wrapping;
  CheckEntries(list, log, listed, counts,
               static_cast<double>(posix_file::SizeIfKnown(path).value_or(0)), opened.Release());

  log.Add(QStringLiteral(" "));
  QString summary = SummaryLine(counts);
  log.Add(summary);
  if (signature.bad) {
    const QString bad = ShownName(std::string(signature::kSignatureIsBad));
    log.Add(bad);
    summary += u'\n' + bad;
  }
  const QString not_every_file = NotEveryFileCheckedLine(counts.not_checked);
  if (!not_every_file.isEmpty()) log.Add(not_every_file);
  run.SetSummary(not_every_file.isEmpty() ? summary : summary + u'\n' + not_every_file);
  log.Add(QString());
  log.Add(QStringLiteral("Status: Ready..."));
  ChA_CheckNow->setText(kIdleCaption);
  listed.Add(QStringLiteral("---"));
}

void CheckReleaseMode::CheckEntries(const SfvToCheck& list, StatusPaneWriter& log,
                                    StatusPaneWriter& listed, ReleaseCounts& counts,
                                    double list_size, int opened) {
  // The list's bytes with the window's events handled before each block is
  // read: a line without a line end can run for gigabytes, and the reader
  // skips what it does not keep block by block, so Abort and repaints stay live.
  ListEntryReader entries(
      list, [this] { form_.PumpMessages(); }, AT_FDCWD, opened);
  WindowReadProgress bar(form_, ProgressTarget::kCheckReleaseBar);
  ReleaseCheckReporter reporter(form_, bar, log, listed, counts, list_size);
  SharedNameResolver names;  // each folder listed at most once per run
  try {
    // The files are read ahead on the checker's threads, and their lines
    // shown here in list order.
    ListChecker checker(DefaultReaderCount(list.directory), reporter, &bar,
                        DefaultRangeReaderCount(), names);
    checker.CheckList(entries, list.directory);
  } catch (const ReleaseCheckReporter::Aborted&) {
  }
  // After an Abort the remaining lines are read, neither checked, counted nor shown.
  for (GroupLine rest; entries.Next(rest);) {
  }
}

}  // namespace zelvo::desk
