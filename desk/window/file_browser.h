// The linked drive, folder and file lists of a mode panel. The "drives" are
// the mounted file systems; the folder list shows the path from / to the
// chosen folder and that folder's subfolders; the file list shows the files
// of the chosen folder (hidden ones left out) in byte order of their names.
// Whenever the file list reads a folder, that folder becomes the current
// directory. Folders and files are kept as the bytes of their names, so names
// that are not valid UTF-8 are listed (shown with replacement characters) and
// open as they are.
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zelvo::desk {

class FileBrowser : public QObject {
  Q_OBJECT
 public:
  // The lists are made and placed by the caller; the browser fills and links
  // them and opens the current directory.
  FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
              QObject* parent = nullptr);

  // Shows `folder` in all three lists and makes it the current directory.
  void OpenFolder(const QString& folder);
  void OpenFsFolder(const QByteArray& folder);

  // The chosen folder as shown, and as its bytes.
  QString folder() const;
  const QByteArray& fsFolder() const { return folder_; }
  int fileCount() const { return files_->count(); }
  // The full path of the file at `index` of the file list (shown form, and bytes).
  QString FilePath(int index) const;
  QByteArray FsFilePath(int index) const;
  void SelectFile(int index);
  // The full path of the selected file; empty when none is selected.
  QString SelectedPath() const;
  QByteArray FsSelectedPath() const;

  // The roots of the mounted file systems that the drive list offers.
  static QStringList DriveRoots();

 signals:
  // The file list was double-clicked: on a file (it is the selected one then)
  // or on the empty part below the files.
  void fileDoubleClicked();
  void folderOpened(const QString& folder);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillDrives();
  void FillFolders();
  void FillFiles();

  QComboBox* drives_;
  QListWidget* folders_;
  QListWidget* files_;
  QByteArray folder_;
};

}  // namespace zelvo::desk
