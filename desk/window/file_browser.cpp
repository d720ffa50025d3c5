#include "window/file_browser.h"

#include <mntent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "window/fs_path.h"
#include "window/path_item.h"
#include "zelvo/file_search.h"
#include "zelvo/posix_file.h"

namespace zelvo::desk {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kBytesRole = Qt::UserRole + 2;  // a folder's path as bytes
constexpr int kIndentPerLevel = 8;
constexpr int kFolderItemHeight = 16;

// Folder entries are indented by their depth below "/".
class FolderDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + index.data(kLevelRole).toInt() * kIndentPerLevel);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + index.data(kLevelRole).toInt() * kIndentPerLevel);
    size.setHeight(kFolderItemHeight);
    return size;
  }
};

// Names in byte order of their file-system spelling, as a directory search returns them.
void SortByBytes(QStringList& names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QFile::encodeName(a) < QFile::encodeName(b);
  });
}

// The names of the folder's subfolders or files, as bytes in byte order. Hidden
// (dot) names are left out; files are regular files and links to them, so no
// FIFOs, sockets, devices or broken links.
QList<QByteArray> EntryNames(const QByteArray& folder, bool folders) {
  const std::string directory = JoinPath(folder, QByteArray()).toStdString();
  QList<QByteArray> names;
  for (const FoundEntry& entry : SearchDirectory(
           directory, "*", folders ? SearchKinds::kReadable : SearchKinds::kRegularFiles)) {
    if (entry.name.starts_with('.') || entry.is_directory != folders) continue;
    names.append(QByteArray::fromStdString(entry.name));
  }
  return names;  // SearchDirectory sorts by bytes
}

// The folders from "/" down to `folder`, each as a full path.
QList<QByteArray> PathChain(const QByteArray& folder) {
  QList<QByteArray> chain{QByteArrayLiteral("/")};
  QByteArray path;
  for (const QByteArray& part : folder.split('/')) {
    if (part.isEmpty()) continue;
    path += '/' + part;
    chain.append(path);
  }
  return chain;
}

// The mount points of the system as bytes (spaces and other escapes of the
// mount table decoded).
QList<QByteArray> MountPoints() {
  QList<QByteArray> points;
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (table == nullptr) return points;
  while (const mntent* entry = ::getmntent(table)) points.append(QByteArray(entry->mnt_dir));
  ::endmntent(table);
  return points;
}

// The bytes of a mount point Qt reports as text.
QByteArray MountPointBytes(const QString& root, const QList<QByteArray>& points) {
  for (const QByteArray& point : points) {
    if (DisplayPath(point) == root) return point;
  }
  return FsPath(root);
}

// The mount point that holds `folder`: the longest one that is `folder` or a folder above it.
QByteArray MountPointOf(const QByteArray& folder, const QList<QByteArray>& points) {
  QByteArray best = QByteArrayLiteral("/");
  for (const QByteArray& point : points) {
    const bool holds = point == "/" || folder == point || folder.startsWith(point + '/');
    if (holds && point.size() > best.size()) best = point;
  }
  return best;
}

bool IsFolder(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FileBrowser::FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
                         QObject* parent)
    : QObject(parent), drives_(drives), folders_(folders), files_(files) {
  folders_->setItemDelegate(new FolderDelegate(folders_));
  // Deep paths run off to the right, as in a plain list box; no sideways scrolling.
  folders_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  folders_->setSelectionMode(QAbstractItemView::SingleSelection);
  files_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every file has the same height: the list lays out a folder of thousands at once.
  files_->setUniformItemSizes(true);

  connect(drives_, &QComboBox::activated, this,
          [this](int index) { OpenFsFolder(drives_->itemData(index, kBytesRole).toByteArray()); });
  connect(folders_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { OpenFsFolder(item->data(kBytesRole).toByteArray()); });
  // A double-click anywhere on the file list counts, on a file or on the empty
  // part below the files (then with whatever file is selected, or none).
  connect(files_, &QListWidget::itemDoubleClicked, this, &FileBrowser::fileDoubleClicked);
  files_->viewport()->installEventFilter(this);

  OpenFsFolder(QByteArrayLiteral("."));
}

QStringList FileBrowser::DriveRoots() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) {
      roots.append(volume.rootPath());
    }
  }
  SortByBytes(roots);
  return roots;
}

void FileBrowser::OpenFolder(const QString& folder) {
  OpenFsFolder(FsPath(folder));
}

void FileBrowser::OpenFsFolder(const QByteArray& folder) {
  const QByteArray wanted = CleanFsPath(AbsoluteFsPath(folder));
  if (!IsFolder(wanted)) return;  // a folder that went away is not shown
  folder_ = wanted;
  FillDrives();
  FillFolders();
  FillFiles();
  emit folderOpened(this->folder());
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
  // The event type first: while the list is being destroyed it is no longer
  // a scroll area, and asking it for its viewport then is undefined.
  if (event->type() == QEvent::MouseButtonDblClick && watched == files_->viewport()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        !files_->indexAt(mouse->position().toPoint()).isValid()) {
      emit fileDoubleClicked();
    }
  }
  return QObject::eventFilter(watched, event);
}

QString FileBrowser::folder() const {
  return DisplayPath(folder_);
}

void FileBrowser::FillDrives() {
  const QList<QByteArray> points = MountPoints();
  QList<QByteArray> roots;
  for (const QString& root : DriveRoots()) roots.append(MountPointBytes(root, points));
  const QByteArray current = MountPointOf(folder_, points);
  if (!roots.contains(current)) roots.append(current);
  std::sort(roots.begin(), roots.end());
  const QSignalBlocker blocker(drives_);
  drives_->clear();
  for (const QByteArray& root : roots) {
    drives_->addItem(DisplayPath(root));
    drives_->setItemData(drives_->count() - 1, DisplayPath(root), kPathRole);
    drives_->setItemData(drives_->count() - 1, root, kBytesRole);
  }
  drives_->setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void FileBrowser::FillFolders() {
  const QSignalBlocker blocker(folders_);
  folders_->clear();
  const QIcon open_icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto add = [this](const QIcon& icon, const QByteArray& path, const QByteArray& name, int level) {
    auto* item = new QListWidgetItem(icon, DisplayPath(name), folders_);
    item->setData(kPathRole, DisplayPath(path));
    item->setData(kBytesRole, path);
    item->setData(kLevelRole, level);
  };
  const QList<QByteArray> chain = PathChain(folder_);
  for (int level = 0; level < chain.size(); ++level) {
    add(open_icon, chain[level], level == 0 ? chain[level] : BareName(chain[level]), level);
  }
  folders_->setCurrentRow(folders_->count() - 1);
  for (const QByteArray& name : EntryNames(folder_, true)) {
    add(closed_icon, JoinPath(folder_, name), name, static_cast<int>(chain.size()));
  }
}

void FileBrowser::FillFiles() {
  const QSignalBlocker blocker(files_);
  files_->clear();
  for (const QByteArray& name : EntryNames(folder_, false)) {
    // Filled before it joins the list, so the list sees one insertion per file and no changes.
    files_->addItem(MakePathItem(DisplayPath(name), name));
  }
  // When the folder went away between the listing and here, the lists show it as read.
  posix_file::ChangeDirectory(folder_.toStdString());
}

QString FileBrowser::FilePath(int index) const {
  return DisplayPath(FsFilePath(index));
}

QByteArray FileBrowser::FsFilePath(int index) const {
  const QListWidgetItem* item = files_->item(index);
  return item == nullptr ? QByteArray() : JoinPath(folder_, ItemPath(item));
}

void FileBrowser::SelectFile(int index) {
  files_->setCurrentRow(index);
}

QString FileBrowser::SelectedPath() const {
  return DisplayPath(FsSelectedPath());
}

QByteArray FileBrowser::FsSelectedPath() const {
  const QList<QListWidgetItem*> selected = files_->selectedItems();
  return selected.isEmpty() ? QByteArray() : FsFilePath(files_->row(selected.first()));
}

}  // namespace zelvo::desk
