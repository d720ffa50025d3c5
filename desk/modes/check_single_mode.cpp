#include "modes/check_single_mode.h"

#include <memory>
#include <optional>
#include <string>

#include "modes/check_release_rules.h"
#include "modes/check_single_rules.h"
#include "modes/create_rules.h"
#include "modes/single_check_reporter.h"
#include "window/accessibility.h"
#include "window/art_pixmap.h"
#include "window/colors.h"
#include "window/drop_target.h"
#include "window/file_browser.h"
#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/operation_lock.h"
#include "window/path_item.h"
#include "window/run_progress.h"
#include "window/run_scope.h"
#include "window/status_pane.h"
#include "window/status_pane_saving.h"
#include "window/status_writer.h"
#include "window/window_read_progress.h"
#include "zelvo/crc32.h"
#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/file_digests.h"
#include "zelvo/file_search.h"
#include "zelvo/line_end_repair.h"
#include "zelvo/line_reader.h"
#include "zelvo/ordered_checker.h"
#include "zelvo/reader_count.h"

namespace zelvo::desk {
namespace {

const QString kHintCaption = QStringLiteral("Small hint! :)");
const QColor kSilver(192, 192, 192);

}  // namespace

CheckSingleMode::CheckSingleMode(Tmainform& form) : QObject(&form), form_(form) {
  setObjectName(QStringLiteral("CheckSingleMode"));
  BuildControls();
  SetTabOrder();
  ConnectHandlers();
}

void CheckSingleMode::BuildControls() {
  QWidget* panel = form_.Check_Single_Panel;

  Image2 = new QLabel(panel);
  Image2->setGeometry(2, 2, 185, 370);
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setPixmap(
      ArtPixmap(QStringLiteral(":/art/hint_check_single.png"), Image2->devicePixelRatio()));

  Label1 = new QLabel(
      QStringLiteral("Double-click on either list to add or remove a single file from the list..."),
      panel);
  Label1->setGeometry(512, 122, 169, 31);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  SetColorInAllGroups(Label1, QPalette::WindowText, kSilver);

  SingleSFVFileSelect = new QPushButton(QStringLiteral("SFV File..."), panel);
  SingleSFVFileSelect->setGeometry(208, 24, 75, 22);

  SingleSFVName = new QLineEdit(panel);
  SingleSFVName->setGeometry(288, 24, 385, 21);

  DriveComboBox2 = new QComboBox(panel);
  DriveComboBox2->setGeometry(208, 64, 145, 19);

  DirectoryListBox2 = new QListWidget(panel);
  DirectoryListBox2->setGeometry(208, 88, 145, 97);

  FileListBox2 = new QListWidget(panel);
  FileListBox2->setGeometry(360, 64, 145, 121);

  ListBox2 = new QListWidget(panel);
  ListBox2->setGeometry(208, 192, 473, 65);
  ListBox2->setFrameShape(QFrame::NoFrame);
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  SetColorInAllGroups(ListBox2, QPalette::Base, kNavy);
  SetColorInAllGroups(ListBox2, QPalette::Text, kSilver);

  Status3 = MakeStatusPane(panel, 208, 272, 473, 113);

  OfferStatusPaneSaving(Status3, form_.dialogs());
  AddStatusLine(Status3, QStringLiteral("Status: Ready..."));

  SingleAddAll = new QPushButton(QStringLiteral("Add whole directory"), panel);
  SingleAddAll->setGeometry(512, 64, 169, 25);

  SingleClearList = new QPushButton(QStringLiteral("Clear target list"), panel);
  SingleClearList->setGeometry(512, 96, 169, 25);

  SingleCheckNow = new QPushButton(QStringLiteral("Check Now!"), panel);
  SingleCheckNow->setGeometry(512, 152, 169, 33);

  // Named as in the form layout, so the controls can be found by name.
  const std::pair<QWidget*, const char*> names[] = {
      {Image2, "Image2"},
      {Label1, "Label1"},
      {SingleSFVFileSelect, "SingleSFVFileSelect"},
      {SingleSFVName, "SingleSFVName"},
      {DriveComboBox2, "DriveComboBox2"},
      {DirectoryListBox2, "DirectoryListBox2"},
      {FileListBox2, "FileListBox2"},
      {ListBox2, "ListBox2"},
      {Status3, "Status3"},
      {SingleAddAll, "SingleAddAll"},
      {SingleClearList, "SingleClearList"},
      {SingleCheckNow, "SingleCheckNow"},
  };
  for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));

  // What screen readers call the controls that have no caption of their own,
  // and the steps the hint card shows.
  const std::pair<QWidget*, QString> accessible_names[] = {
      {Image2, QStringLiteral("SFV-Check (individual files)")},
      {SingleSFVName, QStringLiteral("SFV file name")},
      {DriveComboBox2, QStringLiteral("Drive")},
      {DirectoryListBox2, QStringLiteral("Folders")},
      {FileListBox2, QStringLiteral("Files")},
      {ListBox2, QStringLiteral("Target list")},
      {Status3, QStringLiteral("Status")},
  };
  for (const auto& [control, name] : accessible_names) NameControl(control, name);
  Image2->setAccessibleDescription(QStringLiteral(
      "1. Select the SFV file to use. 2. Add the files to be checked to the list. 3. Click the "
      "button to start. The output tells you which files pass or fail the CRC check."));

  browser_ = new FileBrowser(DriveComboBox2, DirectoryListBox2, FileListBox2, this);

  for (QWidget* control : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(DirectoryListBox2),
                           static_cast<QWidget*>(FileListBox2), static_cast<QWidget*>(ListBox2),
                           static_cast<QWidget*>(Status3)}) {
    form_.InstallGlowReset(control);
  }

  // While a run goes on, nothing starts a second one and nothing changes the list it reads.
  OperationLock& lock = form_.operation_lock();
  lock.Guard(SingleCheckNow, this, OperationLock::During::AnyRun);
  for (QWidget* control :
       {static_cast<QWidget*>(ListBox2), static_cast<QWidget*>(FileListBox2),
        static_cast<QWidget*>(SingleAddAll), static_cast<QWidget*>(SingleClearList)}) {
    lock.Guard(control, this, OperationLock::During::OwnRun);
  }
}

void CheckSingleMode::SetTabOrder() {
  QWidget* const order[] = {SingleSFVFileSelect, SingleSFVName,  DriveComboBox2, DirectoryListBox2,
                            FileListBox2,        ListBox2,       Status3,        SingleCheckNow,
                            SingleAddAll,        SingleClearList};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(order[i], order[i + 1]);
  }
}

void CheckSingleMode::ConnectHandlers() {
  auto on = [this](auto* sender, auto signal, void (CheckSingleMode::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { form_.Guarded([this, handler] { (this->*handler)(); }); });
  };
  on(SingleSFVFileSelect, &QPushButton::clicked, &CheckSingleMode::SingleSFVFileSelectClick);
  on(browser_, &FileBrowser::fileDoubleClicked, &CheckSingleMode::FileListBox2DblClick);
  on(SingleAddAll, &QPushButton::clicked, &CheckSingleMode::SingleAddAllClick);
  on(ListBox2, &QListWidget::itemDoubleClicked, &CheckSingleMode::ListBox2DblClick);
  on(SingleClearList, &QPushButton::clicked, &CheckSingleMode::SingleClearListClick);
  on(SingleCheckNow, &QPushButton::clicked, &CheckSingleMode::SingleCheckNowClick);
  // Dropped files become targets; an SFV file (or a digest list) dropped on
  // its field is the file they are checked against.
  const auto idle = [this](const QList<QByteArray>&) { return !form_.operation_lock().busy(); };
  DropTarget::Install(ListBox2->viewport(), idle,
                      [this](const QList<QByteArray>& paths) { AddTargets(paths); });
  DropTarget::Install(
      SingleSFVName,
      [idle](const QList<QByteArray>& paths) {
        return idle(paths) && IsChecksumListPath(paths.first());
      },
      [this](const QList<QByteArray>& paths) { SetFieldPath(SingleSFVName, paths.first()); });
}

QStringList CheckSingleMode::Targets() const {
  return ItemTexts(ListBox2);
}

QList<QByteArray> CheckSingleMode::FsTargets() const {
  return ItemPaths(ListBox2);
}

void CheckSingleMode::SingleSFVFileSelectClick() {
  const std::optional<QString> chosen = form_.dialogs().RunFileDialog(Tmainform::OpenDialog3);
  if (!chosen) return;
  SingleSFVName->setText(*chosen);
  // The file list shows the files beside the SFV.
  browser_->OpenFolder(chosen->left(chosen->lastIndexOf(u'/') + 1));
}

void CheckSingleMode::AddTarget(const QByteArray& fs_path) {
  const QString path = DisplayPath(fs_path);
  if (AsksNotListedQuestion(path) &&
      !form_.dialogs().AskYesNo(
          BareName(path),
          QStringLiteral("The file is probably not listed in the SFV at all. Add it anyway?"))) {
    return;
  }
  // The name's bytes are kept: a name that is not UTF-8 is read and looked up as it is.
  ListBox2->addItem(MakePathItem(path, fs_path));
}

void CheckSingleMode::FileListBox2DblClick() {
  // With no file selected the path is empty; it is asked about like any other.
  AddTarget(browser_->FsSelectedPath());
}

void CheckSingleMode::SingleAddAllClick() {
  for (int i = 0; i < browser_->fileCount(); ++i) {
    browser_->SelectFile(i);
    FileListBox2DblClick();
  }
}

QList<QByteArray> CheckSingleMode::AddTargets(const QList<QByteArray>& paths) {
  QList<QByteArray> targets;
  for (const QByteArray& path : paths) {
    if (IsExistingFile(path.toStdString())) targets << path;
  }
  for (const QByteArray& target : targets) {
    ListBox2->addItem(MakePathItem(DisplayPath(target), target));
  }
  return targets;
}

void CheckSingleMode::StartWithTargets(const QList<QByteArray>& paths) {
  form_.cmdLabel3Click();
  form_.Guarded([this, &paths] {
    if (form_.operation_lock().busy()) return;  // one long operation at a time
    // A checksum list among the files (by its name or its content) is what
    // they are checked against, not a target.
    QList<QByteArray> files;
    QList<QByteArray> given_sfv_files;
    for (const QByteArray& path : paths) {
      (IsChecksumListFile(path) ? given_sfv_files : files) << path;
    }
    QByteArray sfv;
    if (given_sfv_files.size() == 1 && IsExistingFile(given_sfv_files.first().toStdString())) {
      sfv = given_sfv_files.first();
      SetFieldPath(SingleSFVName, sfv);
    }
    const QList<QByteArray> targets = AddTargets(files);
    if (targets.isEmpty()) return;
    const QByteArray folder = ParentFolder(AbsoluteFsPath(targets.first()));
    browser_->OpenFsFolder(folder);
    if (given_sfv_files.isEmpty()) {
      QList<QByteArray> sfv_files;
      for (const QByteArray& name : FileNamesIn(folder, true)) {
        if (IsSfvPath(name)) sfv_files << name;
      }
      if (sfv_files.size() == 1) sfv = JoinPath(folder, sfv_files.first());
    }
    // Several SFV files given, or none beside the targets: the user chooses one.
    if (sfv.isEmpty()) return;
    SetFieldPath(SingleSFVName, sfv);
    SingleCheckNowClick();
  });
}

void CheckSingleMode::ListBox2DblClick() {
  const QList<QListWidgetItem*> selected = ListBox2->selectedItems();
  if (selected.isEmpty()) return;
  delete ListBox2->takeItem(ListBox2->row(selected.first()));
}

void CheckSingleMode::SingleClearListClick() {
  ListBox2->clear();
}

void CheckSingleMode::SingleCheckNowClick() {
  if (form_.operation_lock().busy()) return;  // one long operation at a time
  const QByteArray sfv_name = FieldPath(SingleSFVName);
  if (sfv_name.isEmpty() || !IsExistingFile(sfv_name.toStdString())) {
    form_.dialogs().ShowInfoBox(kHintCaption,
                                QStringLiteral("Please specify a valid SFV file first!"),
                                BoxOwner::FreeStanding);
    return;
  }
  if (ListBox2->count() == 0) {
    form_.dialogs().ShowInfoBox(kHintCaption,
                                QStringLiteral("Please select at least one file to process!"),
                                BoxOwner::FreeStanding);
    return;
  }
  RunScope run(form_, this, {Status3});
  if (!run.began()) return;
  // The path is fixed now, so browsing folders during the run cannot move the SFV.
  CheckTargets(run, AbsoluteFsPath(sfv_name), FsTargets());
}

void CheckSingleMode::CheckTargets(RunScope& run, const QByteArray& sfv_path,
                                   const QList<QByteArray>& targets) {
  const std::string sfv = sfv_path.toStdString();
  StatusPaneWriter& pane = run.pane(0);
  pane.Clear();
  // An SFV, or a digest list (SHA256SUMS, .md5, ...): its name, else its first lines, tell.
  const ChecksumListFormat format = ChecksumListFormatOrSfv(sfv);
  const bool digest_list = format.kind == ChecksumListKind::kDigest;
  // A file that cannot be repaired (no SFV text, a read-only folder, a full
  // disk) is read as it stands; bare LFs end lines all the same. A digest
  // list is never rewritten: some of its readers take no CR LF.
  if (!digest_list) RepairLineEnds(sfv, [this] { form_.PumpMessages(); });
  WindowReadProgress bar(form_, ProgressTarget::kCheckSingleBar);
  SingleCheckReporter reporter(form_, bar, pane, sfv, format,
                               static_cast<std::size_t>(targets.size()));
  {
    // The targets are read ahead on the checker's threads, and their lines
    // shown here in target order.
    OrderedChecker checker(DefaultReaderCount(SplitPath(sfv).directory), reporter, &bar,
                           DefaultRangeReaderCount());
    for (const QByteArray& target : targets) {
      std::optional<CheckTask> task;
      try {
        task = reporter.Queue(target);
      } catch (const FileError&) {
        checker.Drain();  // the targets before the failure are shown first
        throw;
      }
      checker.Add(std::move(*task));
    }
    checker.Drain();
  }
  const int tested = reporter.tested();
  const int failed = reporter.failed();
  const int not_checked = reporter.not_checked();

  pane.Add(QString());
  const QString summary = SummaryLine(tested, failed, not_checked);
  pane.Add(summary);
  const QString not_every_file = NotEveryFileCheckedLine(not_checked);
  if (!not_every_file.isEmpty()) pane.Add(not_every_file);
  run.SetSummary(not_every_file.isEmpty() ? summary : summary + u'\n' + not_every_file);
}

}  // namespace zelvo::desk
