#include "window/file_browser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace zelvo::desk {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 8;
constexpr int kFolderItemHeight = 16;
constexpr int kFileItemHeight = 13;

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

QStringList EntryNames(const QString& folder, QDir::Filters kind) {
  // Without QDir::Hidden and QDir::System: no dot names, no FIFOs, sockets or devices.
  QStringList names = QDir(folder).entryList(kind | QDir::NoDotAndDotDot, QDir::Unsorted);
  SortByBytes(names);
  return names;
}

// The folders from "/" down to `folder`, each as a full path.
QStringList PathChain(const QString& folder) {
  QStringList chain{QStringLiteral("/")};
  QString path;
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    chain.append(path);
  }
  return chain;
}

QString LastComponent(const QString& path) {
  if (path == u'/') return path;
  return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

QString JoinPath(const QString& folder, const QString& name) {
  if (folder.endsWith(u'/')) return folder + name;
  return folder + u'/' + name;
}

FileBrowser::FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
                         QObject* parent)
    : QObject(parent), drives_(drives), folders_(folders), files_(files) {
  folders_->setItemDelegate(new FolderDelegate(folders_));
  // Deep paths run off to the right, as in a plain list box; no sideways scrolling.
  folders_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  folders_->setSelectionMode(QAbstractItemView::SingleSelection);
  files_->setSelectionMode(QAbstractItemView::SingleSelection);

  connect(drives_, &QComboBox::activated, this,
          [this](int index) { OpenFolder(drives_->itemData(index, kPathRole).toString()); });
  connect(folders_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { OpenFolder(item->data(kPathRole).toString()); });
  connect(files_, &QListWidget::itemDoubleClicked, this, &FileBrowser::fileDoubleClicked);

  OpenFolder(QDir::currentPath());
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
  const QString wanted = QDir::cleanPath(QDir(folder).absolutePath());
  if (!QFileInfo(wanted).isDir()) return;  // a folder that went away is not shown
  folder_ = wanted;
  FillDrives();
  FillFolders();
  FillFiles();
  emit folderOpened(folder_);
}

void FileBrowser::FillDrives() {
  QStringList roots = DriveRoots();
  const QString current = QStorageInfo(folder_).rootPath();
  if (!current.isEmpty() && !roots.contains(current)) {
    roots.append(current);
    SortByBytes(roots);
  }
  const QSignalBlocker blocker(drives_);
  drives_->clear();
  for (const QString& root : roots) {
    drives_->addItem(root);
    drives_->setItemData(drives_->count() - 1, root, kPathRole);
  }
  drives_->setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void FileBrowser::FillFolders() {
  const QSignalBlocker blocker(folders_);
  folders_->clear();
  const QIcon open_icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QStringList chain = PathChain(folder_);
  for (int level = 0; level < chain.size(); ++level) {
    auto* item = new QListWidgetItem(open_icon, LastComponent(chain[level]), folders_);
    item->setData(kPathRole, chain[level]);
    item->setData(kLevelRole, level);
  }
  folders_->setCurrentRow(folders_->count() - 1);
  for (const QString& name : EntryNames(folder_, QDir::Dirs)) {
    auto* item = new QListWidgetItem(closed_icon, name, folders_);
    item->setData(kPathRole, JoinPath(folder_, name));
    item->setData(kLevelRole, static_cast<int>(chain.size()));
  }
}

void FileBrowser::FillFiles() {
  const QSignalBlocker blocker(files_);
  files_->clear();
  for (const QString& name : EntryNames(folder_, QDir::Files)) {
    auto* item = new QListWidgetItem(name, files_);
    item->setSizeHint(QSize(0, kFileItemHeight));
  }
  QDir::setCurrent(folder_);
}

QString FileBrowser::FilePath(int index) const {
  const QListWidgetItem* item = files_->item(index);
  return item == nullptr ? QString() : JoinPath(folder_, item->text());
}

void FileBrowser::SelectFile(int index) {
  files_->setCurrentRow(index);
}

QString FileBrowser::SelectedPath() const {
  const QList<QListWidgetItem*> selected = files_->selectedItems();
  return selected.isEmpty() ? QString() : JoinPath(folder_, selected.first()->text());
}

}  // namespace zelvo::desk
