#include "modes/create_mode.h"

#include <QEvent>
#include <QFocusEvent>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modes/create_rules.h"
#include "window/accessibility.h"
#include "window/art_pixmap.h"
#include "window/button_keys.h"
#include "window/colors.h"
#include "window/drop_target.h"
#include "window/file_browser.h"
#include "window/fonts.h"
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
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_registry.h"
#include "zelvo/file_digests.h"
#include "zelvo/file_search.h"
#include "zelvo/line_reader.h"
#include "zelvo/listed_path.h"
#include "zelvo/posix_file.h"
#include "zelvo/printable_name.h"
#include "zelvo/sfv_file_writer.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

const QString kHintCaption = QStringLiteral("Looks like you need a hint! :)");
const QString kWinSfvCaption = QStringLiteral("WIN-SFV compatibility?");
const QString kWinSfvOn = QStringLiteral("WIN-SFV compatibility -> on");
const QString kWinSfvOff = QStringLiteral("WIN-SFV compatibility -> off");
const QString kAbortedLine = QStringLiteral("[ Operation aborted by user ]");

// A banner line longer than this is copied in pieces of this size.
constexpr std::size_t kBannerPiece = 65536;
// How often the list scrolls after the file a run is reading.
constexpr std::chrono::milliseconds kListFollowInterval{50};

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  widget->setPalette(palette);
}

// Size and last-write time from the file's directory entry.
QListWidgetItem* MakeEntryItem(const QByteArray& path) {
  return MakePathItem(DisplayPath(path), path);
}

// What the closing box says of a run that ended without an abort.
QString ResultText(int not_found, int unfit_names) {
  if (not_found > 0) {
    return QStringLiteral(
               "Your SFV file has been created, but %1 listed file(s) were not found and left "
               "out.")
        .arg(not_found);
  }
  if (unfit_names > 0) {
    return QStringLiteral(
               "Your SFV file has been created, but %1 listed file(s) were left out: their "
               "names cannot stand in an SFV file.")
        .arg(unfit_names);
  }
  return QStringLiteral("Your SFV file has been created successfully!");
}

// A listed file's name in the SFV: its path from the SFV's folder, so that a
// file added from another folder is found where it is.
std::string NameInSfv(const QByteArray& entry, const QByteArray& sfv_path) {
  return PathFromFolder(SplitPath(sfv_path.toStdString()).directory, entry.toStdString());
}

}  // namespace

CreateMode::CreateMode(Tmainform& form) : QObject(&form), form_(form) {
  setObjectName(QStringLiteral("CreateMode"));
  BuildControls();
  SetTabOrder();
  ConnectHandlers();
}

void CreateMode::BuildControls() {
  QWidget* panel = form_.SFV_Create_Panel;

  SFVcreateHintImage = new QLabel(panel);
  SFVcreateHintImage->setGeometry(4, 8, 177, 345);
  SFVcreateHintImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SFVcreateHintImage->setPixmap(
      ArtPixmap(QStringLiteral(":/art/hint_create.png"), SFVcreateHintImage->devicePixelRatio()));

  SFV_FN_But1 = new QPushButton(QStringLiteral("SFV Filename"), panel);
  SFV_FN_But1->setGeometry(184, 15, 81, 20);

  SFVname1 = new QLineEdit(panel);
  SFVname1->setGeometry(272, 16, 409, 17);
  SFVname1->setFrame(false);
  SFVname1->setFont(PixelFont(QStringLiteral("Courier New"), 13));

  BannerButton = new QPushButton(QStringLiteral("Banner File"), panel);
  BannerButton->setGeometry(184, 39, 81, 20);

  BannerName = new QLineEdit(panel);
  BannerName->setGeometry(272, 40, 409, 17);
  BannerName->setFrame(false);
  BannerName->setFont(PixelFont(QStringLiteral("Courier New"), 13));

  AddFS_Chk = new QCheckBox(QStringLiteral("Add file sizes and dates to SFV"), panel);
  AddFS_Chk->setGeometry(272, 64, 185, 17);
  AddFS_Chk->setChecked(true);
  SetTextColor(AddFS_Chk, Qt::white);

  WINSFV_Chk = new QCheckBox(QStringLiteral("WIN-SFV backward compatibility"), panel);
  WINSFV_Chk->setGeometry(504, 64, 177, 17);
  WINSFV_Chk->setChecked(false);
  SetTextColor(WINSFV_Chk, Qt::white);

  DriveComboBox1 = new QComboBox(panel);
  DriveComboBox1->setGeometry(184, 88, 137, 19);

  DirectoryListBox1 = new QListWidget(panel);
  DirectoryListBox1->setGeometry(184, 112, 137, 137);

  FileListBox1 = new QListWidget(panel);
  FileListBox1->setGeometry(328, 88, 161, 81);

  AddAll1 = new QPushButton(QStringLiteral("Add whole directory"), panel);
  AddAll1->setGeometry(496, 88, 129, 49);

  ClearList1 = new QPushButton(QStringLiteral("Clear list"), panel);
  ClearList1->setGeometry(632, 88, 49, 49);

  Label2 = new QLabel(
      QStringLiteral(
          "Double - click on either list if you want to  to add or remove a single file"),
      panel);
  Label2->setGeometry(496, 144, 185, 33);
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label2->setWordWrap(true);
  SetTextColor(Label2, QColor(192, 192, 192));

  ListBox1 = new QListWidget(panel);
  ListBox1->setGeometry(328, 176, 353, 73);
  ListBox1->setFrameShape(QFrame::NoFrame);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);  // one height for all: thousands of entries lay out at once
  SetColorInAllGroups(ListBox1, QPalette::Base, kNavy);
  SetColorInAllGroups(ListBox1, QPalette::Text, Qt::white);

  Status1 = MakeStatusPane(panel, 184, 288, 497, 97);

  OfferStatusPaneSaving(Status1, form_.dialogs());
  AddStatusLine(Status1, QStringLiteral("Mode  : Create SFV File"));
  AddStatusLine(Status1, QStringLiteral("Status: Ready..."));

  CreateSFVnow = new QPushButton(QStringLiteral("Create SFV file now!"), panel);
  CreateSFVnow->setGeometry(8, 360, 169, 25);

  AbortButton1 = new QPushButton(QStringLiteral("Abort"), panel);
  AbortButton1->setGeometry(8, 360, 169, 25);
  AbortButton1->hide();

  // Named as in the form layout, so the controls can be found by name.
  const std::pair<QWidget*, const char*> names[] = {
      {SFVcreateHintImage, "SFVcreateHintImage"},
      {SFV_FN_But1, "SFV_FN_But1"},
      {SFVname1, "SFVname1"},
      {BannerButton, "BannerButton"},
      {BannerName, "BannerName"},
      {AddFS_Chk, "AddFS_Chk"},
      {WINSFV_Chk, "WINSFV_Chk"},
      {DriveComboBox1, "DriveComboBox1"},
      {DirectoryListBox1, "DirectoryListBox1"},
      {FileListBox1, "FileListBox1"},
      {AddAll1, "AddAll1"},
      {ClearList1, "ClearList1"},
      {Label2, "Label2"},
      {ListBox1, "ListBox1"},
      {Status1, "Status1"},
      {CreateSFVnow, "CreateSFVnow"},
      {AbortButton1, "AbortButton1"},
  };
  for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));

  // What screen readers call the controls that have no caption of their own,
  // and the steps the hint card shows.
  const std::pair<QWidget*, QString> accessible_names[] = {
      {SFVcreateHintImage, QStringLiteral("Create SFV")},
      {SFVname1, QStringLiteral("SFV file name")},
      {BannerName, QStringLiteral("Banner file name")},
      {DriveComboBox1, QStringLiteral("Drive")},
      {DirectoryListBox1, QStringLiteral("Folders")},
      {FileListBox1, QStringLiteral("Files")},
      {ListBox1, QStringLiteral("Chosen files")},
      {Status1, QStringLiteral("Status")},
  };
  for (const auto& [control, name] : accessible_names) NameControl(control, name);
  SFVcreateHintImage->setAccessibleDescription(QStringLiteral(
      "1. Choose a name for the SFV file. 2. Optionally choose a banner file; it is added to the "
      "SFV file as a comment. 3. Add the files to be listed, one by one or whole folders at once. "
      "4. Finally click the button below to start."));

  browser_ = new FileBrowser(DriveComboBox1, DirectoryListBox1, FileListBox1, this);

  for (QWidget* control :
       {static_cast<QWidget*>(SFVcreateHintImage), static_cast<QWidget*>(Status1),
        static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(DirectoryListBox1)}) {
    form_.InstallGlowReset(control);
  }

  // The second click of the double-click that started a run is no Abort.
  GuardStartClicks({CreateSFVnow, AbortButton1});

  // While a run goes on, nothing starts a second one and nothing changes the list it reads.
  OperationLock& lock = form_.operation_lock();
  lock.Guard(CreateSFVnow, this, OperationLock::During::AnyRun);
  for (QWidget* control : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(FileListBox1),
                           static_cast<QWidget*>(AddAll1), static_cast<QWidget*>(ClearList1)}) {
    lock.Guard(control, this, OperationLock::During::OwnRun);
  }
}

void CreateMode::SetTabOrder() {
  const QWidget* order[] = {Status1,      SFVname1,     SFV_FN_But1,    BannerName,
                            BannerButton, AddFS_Chk,    WINSFV_Chk,     ListBox1,
                            ClearList1,   AddAll1,      DriveComboBox1, DirectoryListBox1,
                            FileListBox1, CreateSFVnow, AbortButton1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
  }
}

void CreateMode::ConnectHandlers() {
  auto on = [this](auto* sender, auto signal, void (CreateMode::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { form_.Guarded([this, handler] { (this->*handler)(); }); });
  };
  on(SFV_FN_But1, &QPushButton::clicked, &CreateMode::SFV_FN_But1Click);
  on(BannerButton, &QPushButton::clicked, &CreateMode::BannerButtonClick);
  // clicked, not toggled: setting a box from code must not raise its handler.
  on(AddFS_Chk, &QCheckBox::clicked, &CreateMode::AddFS_ChkClick);
  on(WINSFV_Chk, &QCheckBox::clicked, &CreateMode::WINSFV_ChkClick);
  on(browser_, &FileBrowser::fileDoubleClicked, &CreateMode::FileListBox1DblClick);
  on(AddAll1, &QPushButton::clicked, &CreateMode::AddAll1Click);
  on(ListBox1, &QListWidget::itemDoubleClicked, &CreateMode::ListBox1DblClick);
  on(ClearList1, &QPushButton::clicked, &CreateMode::ClearList1Click);
  on(CreateSFVnow, &QPushButton::clicked, &CreateMode::CreateSFVnowClick);
  on(AbortButton1, &QPushButton::clicked, &CreateMode::AbortButton1Click);
  SFVname1->installEventFilter(this);
  BannerName->installEventFilter(this);
  connect(SFVname1, &QLineEdit::textChanged, this,
          [this] { form_.Guarded([this] { OfferSfvOptions(); }); });
  // Files and folders dropped on the list are added as the start's are.
  DropTarget::Install(
      ListBox1->viewport(),
      [this](const QList<QByteArray>&) { return !form_.operation_lock().busy(); },
      [this](const QList<QByteArray>& paths) {
        form_.Guarded([this, &paths] { AddPaths(paths); });
      });
}

bool CreateMode::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // The edit's own focus left it; a window or popup taking the focus does not count.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == SFVname1) form_.Guarded([this] { SFVname1Exit(); });
      if (watched == BannerName) form_.Guarded([this] { BannerNameExit(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void CreateMode::AddStatus(const QString& text) {
  AddStatusLine(Status1, text);
}

QStringList CreateMode::Entries() const {
  return ItemTexts(ListBox1);
}

QList<QByteArray> CreateMode::FsEntries() const {
  return ItemPaths(ListBox1);
}

void CreateMode::SFV_FN_But1Click() {
  const std::optional<QString> chosen = form_.dialogs().RunFileDialog(Tmainform::SaveDialog1);
  if (!chosen) return;
  SFVname1->setText(*chosen);
  // A digest list's name keeps its letters ("SHA256SUMS"); an SFV's is lower-cased.
  if (!DigestListOfName(SFVname1->text())) {
    SFVname1->setText(LowerFileNamePart(SFVname1->text()));
  }
  AddStatus(QStringLiteral("Output filename -> ") + SFVname1->text());
}

void CreateMode::SFVname1Exit() {
  if (LacksFileName(SFVname1->text())) return;  // no file named: nothing to complete
  // A preset name is complete already; its folder's letter case stays until the user edits it.
  if (!SFVname1->isModified() && SFVname1->text() == preset_name_) return;
  SFVname1->setText(CompleteSfvName(SFVname1->text()));
  AddStatus(QStringLiteral("Output filename -> ") + SFVname1->text());
}

void CreateMode::BannerButtonClick() {
  const std::optional<QString> chosen = form_.dialogs().RunFileDialog(Tmainform::OpenDialog1);
  // Only an existing file is a banner (Open on the initial "*.nfo" pattern is none).
  if (!chosen || !IsExistingFile(FsName(*chosen))) return;
  BannerName->setText(*chosen);
  AddStatus(QStringLiteral("Bannerfile -> ") + BannerName->text());
}

void CreateMode::BannerNameExit() {
  if (!BannerName->text().isEmpty())
    AddStatus(QStringLiteral("Bannerfile -> ") + BannerName->text());
}

void CreateMode::AddFS_ChkClick() {
  AddStatus(AddFS_Chk->isChecked() ? QStringLiteral("Adding filesizes as comment -> enabled")
                                   : QStringLiteral("Adding filesizes as comment -> disabled"));
}

void CreateMode::WINSFV_ChkClick() {
  if (!WINSFV_Chk->isChecked()) {
    AddStatus(kWinSfvOff);
    return;
  }
  const bool sure = form_.dialogs().AskYesNo(
      kWinSfvCaption,
      QStringLiteral("WIN-SFV compatibility mode implies restrictions to the output file format "
                     "and is usually not needed anymore. Are you sure that you want to enable "
                     "WIN-SFV compatibility?"));
  if (sure) {
    AddStatus(kWinSfvOn);
  } else {
    WINSFV_Chk->setChecked(false);  // raises no clicked(): one status line per toggle
    AddStatus(kWinSfvOff);
  }
}

bool CreateMode::MayAdd(const QByteArray& fs_path) {
  const QString path = DisplayPath(fs_path);
  const QString name = BareName(path);
  if (AsksVolumeQuestion(path) &&
      !form_.dialogs().AskYesNo(
          name, QStringLiteral("Adding files not part of a RAR archive or MP3 set to the SFV file "
                               "is generally a bad idea. Sure you want to add this file?"))) {
    return false;
  }
  return Mp3LengthAccepted(path);
}

bool CreateMode::Mp3LengthAccepted(const QString& path) {
  return !AsksMp3LengthQuestion(path) ||
         form_.dialogs().AskYesNo(
             BareName(path),
             QStringLiteral("MP3 filenames usually should be no more than 64 "
                            "characters in length. Sure you want to add this file?"));
}

void CreateMode::InsertEntries(const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  if (paths.size() == 1) {
    ListBox1->insertItem(SortedInsertIndex(Entries(), DisplayPath(paths.first())),
                         MakeEntryItem(paths.first()));
    return;
  }
  // Many at once: one stable merge of the sorted list with the sorted new
  // entries gives the order of adding them one by one, in linear time after
  // the sort, and the list is filled again in one pass.
  struct Entry {
    QString key;  // SortKey of the shown path, made once per entry
    QByteArray path;
  };
  const auto before = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  std::vector<Entry> added;
  added.reserve(static_cast<std::size_t>(paths.size()));
  for (const QByteArray& path : paths) {
    added.push_back({SortKey(DisplayPath(path)), path});
    form_.PumpMessages();
  }
  std::stable_sort(added.begin(), added.end(), before);
  std::vector<Entry> listed;
  listed.reserve(static_cast<std::size_t>(ListBox1->count()));
  for (int i = 0; i < ListBox1->count(); ++i) {
    const QListWidgetItem* item = ListBox1->item(i);
    listed.push_back({SortKey(item->text()), ItemPath(item)});
  }
  std::vector<Entry> merged;
  merged.reserve(listed.size() + added.size());
  std::merge(listed.begin(), listed.end(), added.begin(), added.end(), std::back_inserter(merged),
             before);
  ListBox1->clear();
  for (const Entry& entry : merged) {
    ListBox1->addItem(MakeEntryItem(entry.path));
    form_.PumpMessages();
  }
}

void CreateMode::FileListBox1DblClick() {
  const QByteArray path = browser_->FsSelectedPath();
  if (path.isEmpty()) return;  // no file selected: nothing to add
  if (MayAdd(path)) InsertEntries({path});
}

void CreateMode::AddAll1Click() {
  // Adding a large folder pumps the window; meanwhile nothing may start a run
  // or change the lists (unless a run of another mode holds the lock already).
  const std::unique_ptr<OperationLock::Run> run = form_.operation_lock().TryBegin(this);
  const QByteArray folder = browser_->fsFolder();
  QList<QByteArray> paths;
  for (int i = 0; i < browser_->fileCount(); ++i) paths << browser_->FsFilePath(i);
  QList<QByteArray> accepted;
  for (int i = 0; i < paths.size(); ++i) {
    if (browser_->fsFolder() == folder) browser_->SelectFile(i);
    if (MayAdd(paths[i])) accepted << paths[i];
    form_.PumpMessages();
  }
  InsertEntries(accepted);
}

void CreateMode::StartWithPaths(const QList<QByteArray>& paths) {
  form_.cmdLabel1Click();
  form_.Guarded([this, &paths] {
    if (paths.isEmpty()) return;
    const QByteArray first = AbsoluteFsPath(paths.first());
    SetFieldPath(SFVname1, SfvNameForFolder(IsFsFolder(first) ? first : ParentFolder(first)));
    preset_name_ = SFVname1->text();
    AddStatus(QStringLiteral("Output filename -> ") + SFVname1->text());
    // The browser stands where the files are, not in the folder the caller started in.
    QList<QByteArray> folders;
    for (const QByteArray& path : paths) {
      if (IsFsFolder(path)) folders << AbsoluteFsPath(path);
      if (IsExistingFile(path.toStdString())) folders << ParentFolder(AbsoluteFsPath(path));
    }
    if (!folders.isEmpty()) browser_->OpenFsFolder(CommonFolder(folders));
    AddPaths(paths);
  });
}

void CreateMode::AddPaths(const QList<QByteArray>& paths) {
  const std::unique_ptr<OperationLock::Run> run = form_.operation_lock().TryBegin(this);
  if (!run) return;  // one long operation at a time
  QList<QByteArray> files;
  QStringList not_found;
  for (const QByteArray& path : paths) {
    if (IsFsFolder(path)) {
      for (const QByteArray& name : FileNamesIn(path, false)) {
        // An SFV file in the folder (an earlier run's, say) is not one of the files it
        // stands for; one named on its own is added as any file.
        if (!IsSfvPath(name)) files << JoinPath(CleanFsPath(AbsoluteFsPath(path)), name);
      }
    } else if (IsExistingFile(path.toStdString())) {
      files << CleanFsPath(AbsoluteFsPath(path));
    } else {
      not_found << DisplayPath(path);
    }
    form_.PumpMessages();
  }

  QStringList asked;
  for (const QByteArray& file : files) {
    if (AsksVolumeQuestion(DisplayPath(file))) asked << DisplayPath(BareName(file));
  }
  const bool add_asked =
      asked.isEmpty() ||
      form_.dialogs().AskYesNo(QStringLiteral("Create SFV File"), VolumeQuestionForMany(asked));
  QList<QByteArray> accepted;
  for (const QByteArray& file : files) {
    const QString path = DisplayPath(file);
    if (!add_asked && AsksVolumeQuestion(path)) continue;
    if (Mp3LengthAccepted(path)) accepted << file;
  }
  InsertEntries(accepted);
  if (!not_found.isEmpty()) {
    form_.dialogs().ShowInfoBox(
        kHintCaption,
        QStringLiteral("No such file or folder, so not added:\n") + not_found.join(u'\n'),
        BoxOwner::FreeStanding);
  }
}

void CreateMode::ListBox1DblClick() {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return;
  delete ListBox1->takeItem(ListBox1->row(selected.first()));
}

void CreateMode::ClearList1Click() {
  ListBox1->clear();
}

void CreateMode::CreateSFVnowClick() {
  if (form_.operation_lock().busy()) return;  // one long operation at a time
  // The keyboard focus moves to the Abort button and back with the run.
  focus_follows_run_ = HoldsFocus(CreateSFVnow);
  if (LacksFileName(SFVname1->text())) {
    form_.dialogs().ShowInfoBox(
        kHintCaption, QStringLiteral("You must specify a filename for the SFV file to be created!"),
        BoxOwner::FreeStanding);
    return;
  }
  if (ListBox1->count() == 0) {
    form_.dialogs().ShowInfoBox(
        kHintCaption, QStringLiteral("You should select at least one file to be added to the SFV!"),
        BoxOwner::FreeStanding);
    return;
  }
  // Fixed now, so browsing folders during the run cannot move the file.
  const QByteArray sfv_path = AbsoluteFsPath(FieldPath(SFVname1));
  const QString conflict = SfvNameConflict(sfv_path);
  if (!conflict.isEmpty()) {
    form_.dialogs().ShowInfoBox(kHintCaption, conflict, BoxOwner::FreeStanding);
    return;
  }
  QString result;
  {
    // A run that an error ends takes its progress away too, without a notification.
    RunScope run(form_, this, {Status1});
    if (!run.began()) return;
    // Every run ends with the start button back in place, one that an error ends too.
    run.SetEndAction([this] {
      focus_follows_run_ = focus_follows_run_ || HoldsFocus(AbortButton1);
      AbortButton1->hide();
      CreateSFVnow->show();
    });
    const LeftOut left_out = WriteSfvFile(run, sfv_path);
    if (form_.AbortRequested == 0) result = ResultText(left_out.not_found, left_out.unfit_names);
    run.SetSummary(result.isEmpty() ? kAbortedLine : result);
  }
  if (focus_follows_run_) CreateSFVnow->setFocus();
  focus_follows_run_ = false;
  if (result.isEmpty()) return;  // aborted
  AddStatus(QStringLiteral("[ Finished. Ready... ]"));
  form_.dialogs().ShowInfoBox(QStringLiteral("Progress information"), result, BoxOwner::Owned);
}

QString CreateMode::SfvNameConflict(const QByteArray& sfv_path) const {
  for (const QByteArray& entry : FsEntries()) {
    if (IsSameFile(sfv_path, entry)) {
      return QStringLiteral(
                 "The SFV file would replace %1, one of the files to be added to it! Please "
                 "choose another filename for the SFV file.")
          .arg(DisplayPath(entry));
    }
  }
  const QString banner = BannerName->text();
  if (!banner.isEmpty() && IsSameFile(sfv_path, AbsoluteFsPath(FsPath(banner)))) {
    return QStringLiteral(
               "The SFV file would replace %1, the banner file! Please choose another filename "
               "for the SFV file.")
        .arg(banner);
  }
  return {};
}

void CreateMode::WriteBanner(TextSink& sfv, const std::string& banner_path) {
  // A line ends at CR, CR LF or a bare LF; a byte 0x1A ends the banner. A long
  // line goes over in pieces, so memory stays bounded and the window answers.
  FileByteSource source(banner_path);
  // A banner is copied as its bytes, a byte-order mark included.
  LineReader reader(source, LineReaderOptions{.max_kept = kNoLineLimit,
                                              .bare_lf_ends_line = true,
                                              .skip_byte_order_mark = false,
                                              .max_piece = kBannerPiece});
  std::string piece;
  bool line_begun = false;
  while (reader.Next(piece)) {
    if (!line_begun) sfv.Write(BannerLine({}));
    line_begun = reader.line_continues();
    if (line_begun) {
      sfv.Write(piece);
    } else {
      sfv.WriteLine(piece);
    }
    form_.PumpMessages();
  }
}

void CreateMode::OfferSfvOptions() {
  const bool sfv = !DigestListOfName(SFVname1->text());
  for (QWidget* option : {static_cast<QWidget*>(BannerName), static_cast<QWidget*>(BannerButton),
                          static_cast<QWidget*>(AddFS_Chk), static_cast<QWidget*>(WINSFV_Chk)}) {
    option->setEnabled(sfv);
  }
}

CreateMode::LeftOut CreateMode::WriteSfvFile(RunScope& run, const QByteArray& sfv_path) {
  AddStatus(QStringLiteral("Creating ") + SFVname1->text());
  form_.PumpMessages();

  // The name decides the kind, as the readers decide it: ".sha256",
  // "SHA256SUMS" and the like are digest lists; every other name an SFV.
  const std::optional<DigestAlgorithm> digest_list = DigestListOfName(SFVname1->text());
  AtomicFileWriter file(sfv_path.toStdString());
  std::optional<SfvFileWriter> lines;
  if (!digest_list) {
    lines.emplace(file, WINSFV_Chk->isChecked() ? kGeneratorDeskWinSfv : kGeneratorDesk);
    WriteSfvComments(*lines, sfv_path);
  }
  ShowAbortButton();
  const LeftOut left_out =
      WriteEntries(run, file, lines ? &*lines : nullptr, digest_list, sfv_path);
  // What was written is a valid list of the files done, after an abort too.
  file.Commit();
  return left_out;
}

void CreateMode::WriteSfvComments(SfvFileWriter& lines, const QByteArray& sfv_path) {
  TextSink& sfv = lines.file();
  const QString banner = BannerName->text();
  if (!banner.isEmpty()) {
    if (IsExistingFile(FsName(banner))) {
      sfv.WriteLine(BannerStartLine());
      sfv.WriteLine(SeparatorLine());
      WriteBanner(sfv, FsName(banner));
      sfv.WriteLine(BannerEndLine());
      sfv.WriteLine(SeparatorLine());
      AddStatus(QStringLiteral("(Bannerfile added) ..."));
    } else {
      form_.dialogs().ShowInfoBox(QStringLiteral("Problem"),
                                  QStringLiteral("The file you specified as banner was not found. "
                                                 "No banner will be added to the SFV file."),
                                  BoxOwner::Owned);
    }
  }

  if (AddFS_Chk->isChecked()) {
    for (const QByteArray& entry : FsEntries()) {
      // A file whose existence cannot be decided ends the run (FileError).
      const std::string listed = NameInSfv(entry, sfv_path);
      if (NameFitsSfvLine(listed) && IsExistingFileOrThrow(entry.toStdString())) {
        const posix_file::FileStatus status = posix_file::StatusOf(entry.toStdString());
        lines.SizeDate(status.size, status.modified, listed);
      }
    }
    AddStatus(QStringLiteral("(Added file size and date information) ..."));
  }
  lines.EndComments();
}

void CreateMode::ShowAbortButton() {
  form_.AbortRequested = 0;
  CreateSFVnow->hide();
  AbortButton1->show();
  if (focus_follows_run_) AbortButton1->setFocus();
  focus_follows_run_ = false;
  form_.PumpMessages();
}

CreateMode::LeftOut CreateMode::WriteEntries(RunScope& run, AtomicFileWriter& file,
                                             SfvFileWriter* sfv_lines,
                                             std::optional<DigestAlgorithm> digest_list,
                                             const QByteArray& sfv_path) {
  // From here the pane gets its lines whenever the window is about to handle
  // events, and at the end: a "Processing" line replaced before then costs nothing.
  StatusPaneWriter& log = run.pane(0);
  WorkPool& readers = run.Readers(SplitPath(sfv_path.toStdString()).directory);

  // The list marks the file being read. Scrolling it there for every file
  // copies the list's pixels each time on a real display, so it is scrolled
  // at most every kListFollowInterval, and to the last file at the end.
  const bool auto_scroll = ListBox1->hasAutoScroll();
  ListBox1->setAutoScroll(false);
  const auto follow_list = qScopeGuard([this, auto_scroll] {
    ListBox1->setAutoScroll(auto_scroll);
    if (QListWidgetItem* current = ListBox1->currentItem()) ListBox1->scrollToItem(current);
  });
  std::chrono::steady_clock::time_point list_followed{};

  LeftOut left_out;
  for (int i = 0; i < ListBox1->count(); ++i) {
    form_.run_progress().FileOf(static_cast<std::size_t>(i),
                                static_cast<std::size_t>(ListBox1->count()));
    ListBox1->setCurrentRow(i);
    if (const auto now = std::chrono::steady_clock::now();
        now - list_followed >= kListFollowInterval) {
      ListBox1->scrollToItem(ListBox1->item(i));
      list_followed = now;
    }
    const QByteArray entry = ItemPath(ListBox1->item(i));
    const QByteArray fs_name = BareName(entry);
    const QString name = DisplayPath(
        QByteArray::fromStdString(PrintableName(fs_name.toStdString(), BrokenUtf8::kKept)));
    const std::string listed = NameInSfv(entry, sfv_path);
    const bool fits =
        digest_list ? DigestLineCanHold(*digest_list, listed) : NameFitsSfvLine(listed);
    if (!fits) {
      // A CR, LF, Ctrl-Z or ";" in the name would break the SFV or hide the entry.
      ++left_out.unfit_names;
      log.Add(QStringLiteral("(") + name +
              QStringLiteral(" cannot stand in an SFV file, left out) ..."));
    } else {
      log.Add(QStringLiteral("Processing file ") + name + QStringLiteral(" ..."));
      form_.PumpMessages();
      const std::string path = entry.toStdString();
      // The file's line, and what the pane says of it ("CRC = 0x...", "SHA256 = ...").
      std::optional<std::string> line;
      QString value;
      if (digest_list) {
        DigestSet digests(std::span(&*digest_list, 1));
        FileDigests(path, LookAtFile(path), digests, ProgressTarget::kCreateBar, form_.crc_hooks());
        if (digests.finished()) {
          const DigestBytes& digest = *digests.Result(*digest_list);
          line = DigestLineFor(*digest_list, false, listed, digest);
          value = QString::fromLatin1(DigestTag(*digest_list)) + QStringLiteral(" = ") +
                  QString::fromStdString(DigestHex(digest));
        }
      } else {
        const std::uint32_t crc =
            FileCrc32(path, ProgressTarget::kCreateBar, form_.crc_hooks(), &readers);
        if (crc != kMissingFileCrc || IsExistingFileOrThrow(path)) {
          line.emplace();
          value = QStringLiteral("CRC = 0x") + QString::fromStdString(FormatCrc(crc));
          sfv_lines->Entry(listed, crc);
        }
      }
      // A file whose existence cannot be decided ends the run (FileError) rather than
      // being left out.
      if (!line) {
        // A vanished file gets no entry line: no checksum is made up for it.
        ++left_out.not_found;
        log.ReplaceLast(QStringLiteral("(") + name + QStringLiteral(" not found, left out) ..."));
      } else {
        // The line is in the file before the pane says the file is done.
        if (digest_list) file.Write(*line);
        log.ReplaceLast(QStringLiteral("(") + name + QStringLiteral(" ") + value +
                        QStringLiteral(") ..."));
      }
    }
    form_.PumpMessages();
    if (form_.AbortRequested == 1) {
      log.Add(kAbortedLine);
      break;
    }
  }
  log.Flush();
  return left_out;
}

void CreateMode::AbortButton1Click() {
  form_.AbortRequested = 1;
  form_.PumpMessages();
  focus_follows_run_ = focus_follows_run_ || HoldsFocus(AbortButton1);
  AbortButton1->hide();
  CreateSFVnow->show();
  form_.PumpMessages();
}

}  // namespace zelvo::desk
