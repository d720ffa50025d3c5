#include "modes/create_mode.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPixmap>
#include <memory>
#include <optional>
#include <string>

#include "modes/create_rules.h"
#include "window/colors.h"
#include "window/file_browser.h"
#include "window/fonts.h"
#include "window/handler_guard.h"
#include "window/mainform.h"
#include "window/operation_lock.h"
#include "window/status_pane.h"
#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"
#include "zelvo/line_reader.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

const QString kHintCaption = QStringLiteral("Looks like you need a hint! :)");
const QString kWinSfvCaption = QStringLiteral("WIN-SFV compatibility?");
const QString kWinSfvOn = QStringLiteral("WIN-SFV compatibility -> on");
const QString kWinSfvOff = QStringLiteral("WIN-SFV compatibility -> off");

constexpr int kListItemHeight = 13;

std::string FsName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  widget->setPalette(palette);
}

// Copies the banner file behind "; ", one SFV line per banner line. A line
// ends at CR, CR LF or a bare LF; a byte 0x1A ends the banner.
void WriteBannerLines(AtomicFileWriter& sfv, const std::string& banner_path) {
  FileByteSource source(banner_path);
  LineReader reader(source, LineReaderOptions{kNoLineLimit, true});
  std::string line;
  while (reader.Next(line)) sfv.WriteLine(BannerLine(line));
}

// Size and last-write time from the file's directory entry.
std::string SizeDateLineOf(const QString& path) {
  const QFileInfo info(path);
  const auto mtime = static_cast<std::time_t>(info.lastModified().toSecsSinceEpoch());
  return SizeDateLine(static_cast<std::uint64_t>(info.size()), PackedFileTime(mtime),
                      FsName(BareName(path)));
}

// Runs `action` when the scope ends, however it ends.
template <typename Action>
class OnExit {
 public:
  explicit OnExit(Action action) : action_(std::move(action)) {}
  ~OnExit() { action_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  Action action_;
};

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
  SFVcreateHintImage->setPixmap(QPixmap(QStringLiteral(":/art/hint_create.png")));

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
  SetColorInAllGroups(ListBox1, QPalette::Base, kNavy);
  SetColorInAllGroups(ListBox1, QPalette::Text, Qt::white);

  Status1 = MakeStatusPane(panel, 184, 288, 497, 97);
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

  browser_ = new FileBrowser(DriveComboBox1, DirectoryListBox1, FileListBox1, this);

  for (QWidget* control :
       {static_cast<QWidget*>(SFVcreateHintImage), static_cast<QWidget*>(Status1),
        static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(DirectoryListBox1)}) {
    form_.InstallGlowReset(control);
  }

  // While a run goes on, nothing starts a second one and nothing changes the list it reads.
  OperationLock& lock = OperationLock::Of(&form_);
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
            [this, handler] { Handle([this, handler] { (this->*handler)(); }); });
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
}

bool CreateMode::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // The edit's own focus left it; a window or popup taking the focus does not count.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == SFVname1) Handle([this] { SFVname1Exit(); });
      if (watched == BannerName) Handle([this] { BannerNameExit(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void CreateMode::Handle(const std::function<void()>& handler) {
  RunHandler(form_.dialogs(), handler);
}

void CreateMode::AddStatus(const QString& text) {
  AddStatusLine(Status1, text);
}

QStringList CreateMode::Entries() const {
  QStringList entries;
  for (int i = 0; i < ListBox1->count(); ++i) entries << ListBox1->item(i)->text();
  return entries;
}

void CreateMode::SFV_FN_But1Click() {
  const std::optional<QString> chosen = form_.dialogs().RunFileDialog(Tmainform::SaveDialog1);
  if (!chosen) return;
  SFVname1->setText(*chosen);
  SFVname1->setText(AsciiLower(SFVname1->text()));
  AddStatus(QStringLiteral("Output filename -> ") + SFVname1->text());
}

void CreateMode::SFVname1Exit() {
  if (SFVname1->text().isEmpty()) return;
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

void CreateMode::AddFile(const QString& path) {
  const QString name = BareName(path);
  if (AsksVolumeQuestion(path) &&
      !form_.dialogs().AskYesNo(
          name, QStringLiteral("Adding files not part of a RAR archive or MP3 set to the SFV file "
                               "is generally a bad idea. Sure you want to add this file?"))) {
    return;
  }
  if (AsksMp3LengthQuestion(path) &&
      !form_.dialogs().AskYesNo(
          name, QStringLiteral("MP3 filenames usually should be no more than 64 characters in "
                               "length. Sure you want to add this file?"))) {
    return;
  }
  auto* item = new QListWidgetItem(path);
  item->setSizeHint(QSize(0, kListItemHeight));
  ListBox1->insertItem(SortedInsertIndex(Entries(), path), item);
}

void CreateMode::FileListBox1DblClick() {
  const QString path = browser_->SelectedPath();
  if (path.isEmpty()) return;  // no file selected: nothing to add
  AddFile(path);
}

void CreateMode::AddAll1Click() {
  const int count = browser_->fileCount();
  for (int i = 0; i < count; ++i) {
    browser_->SelectFile(i);
    const QString path = browser_->SelectedPath();
    if (!path.isEmpty()) AddFile(path);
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
  OperationLock& lock = OperationLock::Of(&form_);
  if (lock.busy()) return;  // one long operation at a time
  if (SFVname1->text().isEmpty()) {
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
  LeftOut left_out;
  {
    const std::unique_ptr<OperationLock::Run> run = lock.TryBegin(this);
    if (!run) return;
    // Every run ends with the start button back in place, one that an error ends too.
    const OnExit restore_buttons([this] {
      AbortButton1->hide();
      CreateSFVnow->show();
    });
    left_out = WriteSfvFile();
  }
  if (form_.AbortRequested != 0) return;
  AddStatus(QStringLiteral("[ Finished. Ready... ]"));
  QString result = QStringLiteral("Your SFV file has been created successfully!");
  if (left_out.not_found > 0) {
    result = QStringLiteral(
                 "Your SFV file has been created, but %1 listed file(s) were not found and left "
                 "out.")
                 .arg(left_out.not_found);
  } else if (left_out.unfit_names > 0) {
    result = QStringLiteral(
                 "Your SFV file has been created, but %1 listed file(s) were left out: their "
                 "names cannot stand in an SFV file.")
                 .arg(left_out.unfit_names);
  }
  form_.dialogs().ShowInfoBox(QStringLiteral("Progress information"), result, BoxOwner::Owned);
}

CreateMode::LeftOut CreateMode::WriteSfvFile() {
  const QString sfv_name = SFVname1->text();
  AddStatus(QStringLiteral("Creating ") + sfv_name);
  form_.PumpMessages();

  // The path is fixed now, so browsing folders during the run cannot move the file.
  AtomicFileWriter sfv(FsName(QDir::current().absoluteFilePath(sfv_name)));
  sfv.WriteLine(HeaderLine(WINSFV_Chk->isChecked() ? kGeneratorDeskWinSfv : kGeneratorDesk,
                           CurrentLocalDateTime()));
  sfv.WriteLine(SeparatorLine());

  const QString banner = BannerName->text();
  if (!banner.isEmpty()) {
    if (IsExistingFile(FsName(banner))) {
      sfv.WriteLine(BannerStartLine());
      sfv.WriteLine(SeparatorLine());
      WriteBannerLines(sfv, FsName(banner));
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
    for (const QString& entry : Entries()) {
      if (NameFitsSfvLine(FsName(BareName(entry))) && IsExistingFile(FsName(entry))) {
        sfv.WriteLine(SizeDateLineOf(entry));
      }
    }
    AddStatus(QStringLiteral("(Added file size and date information) ..."));
  }
  sfv.WriteLine(SeparatorLine());

  form_.AbortRequested = 0;
  CreateSFVnow->hide();
  AbortButton1->show();
  form_.PumpMessages();

  LeftOut left_out;
  for (int i = 0; i < ListBox1->count(); ++i) {
    ListBox1->setCurrentRow(i);
    const QString entry = ListBox1->item(i)->text();
    const QString name = BareName(entry);
    const std::string fs_name = FsName(name);
    const QString shown = QFile::decodeName(PrintableName(fs_name).c_str());
    if (!NameFitsSfvLine(fs_name)) {
      // A CR, LF, Ctrl-Z or ";" in the name would break the SFV or hide the entry.
      ++left_out.unfit_names;
      AddStatus(QStringLiteral("(") + shown +
                QStringLiteral(" cannot stand in an SFV file, left out) ..."));
    } else {
      AddStatus(QStringLiteral("Processing file ") + shown + QStringLiteral(" ..."));
      form_.PumpMessages();
      const std::string path = FsName(entry);
      const std::uint32_t crc = FileCrc32(path, 1, form_.crc_hooks());
      if (crc == kMissingFileCrc && !IsExistingFile(path)) {
        // A vanished file gets no entry line: no CRC is made up for it.
        ++left_out.not_found;
        DeleteLastStatusLine(Status1);
        AddStatus(QStringLiteral("(") + shown + QStringLiteral(" not found, left out) ..."));
      } else {
        // The line is in the file before the pane says the file is done.
        sfv.WriteLine(EntryLine(fs_name, crc));
        DeleteLastStatusLine(Status1);
        AddStatus(QStringLiteral("(") + shown + QStringLiteral(" CRC = 0x") +
                  QString::fromStdString(FormatCrc(crc)) + QStringLiteral(") ..."));
      }
    }
    form_.PumpMessages();
    if (form_.AbortRequested == 1) {
      AddStatus(QStringLiteral("[ Operation aborted by user ]"));
      break;
    }
  }

  // What was written is a valid SFV of the files done, after an abort too.
  sfv.Commit();
  return left_out;
}

void CreateMode::AbortButton1Click() {
  form_.AbortRequested = 1;
  form_.PumpMessages();
  AbortButton1->hide();
  CreateSFVnow->show();
  form_.PumpMessages();
}

}  // namespace zelvo::desk
