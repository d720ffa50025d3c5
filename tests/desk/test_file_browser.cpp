// The linked drive, folder and file lists on a folder tree made for each test.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "window/file_browser.h"
#include "window/fs_path.h"

using zelvo::desk::FileBrowser;
using zelvo::desk::JoinPath;

namespace {

void Touch(const QString& path) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QStringList Paths(const QListWidget* list) {
  QStringList paths;
  for (int i = 0; i < list->count(); ++i) paths << list->item(i)->data(Qt::UserRole).toString();
  return paths;
}

}  // namespace

class FileBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void joinPath_data();
  void joinPath();
  void folderListShowsPathAndSubfolders();
  void fileListShowsFilesInByteOrder();
  void openingSetsCurrentDirectory();
  void activatingAFolderOpensIt();
  void selectedPath();
  void driveListOffersMountedVolumes();
  void vanishedFolderIsNotOpened();
  void namesThatAreNotUtf8KeptAsBytes();

 private:
  QString Path(const QString& relative) const { return dir_->filePath(relative); }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QWidget> panel_;
  QComboBox* drives_ = nullptr;
  QListWidget* folders_ = nullptr;
  QListWidget* files_ = nullptr;
  std::unique_ptr<FileBrowser> browser_;
  QString start_dir_;
};

void FileBrowserTest::init() {
  start_dir_ = QDir::currentPath();
  const QString base = qEnvironmentVariable("ZELVO_TEST_TMP", QDir::tempPath());
  dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/browser-XXXXXX"));
  QVERIFY(dir_->isValid());
  panel_ = std::make_unique<QWidget>();
  drives_ = new QComboBox(panel_.get());
  folders_ = new QListWidget(panel_.get());
  files_ = new QListWidget(panel_.get());
  browser_ = std::make_unique<FileBrowser>(drives_, folders_, files_);
}

void FileBrowserTest::cleanup() {
  browser_.reset();
  panel_.reset();
  QDir::setCurrent(start_dir_);
  dir_.reset();
}

void FileBrowserTest::joinPath_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("path");
  QTest::newRow("root") << "/"
                        << "a.r00"
                        << "/a.r00";
  QTest::newRow("folder") << "/rel"
                          << "a.r00"
                          << "/rel/a.r00";
  QTest::newRow("folder ending in /") << "/rel/"
                                      << "a.r00"
                                      << "/rel/a.r00";
}

void FileBrowserTest::joinPath() {
  QFETCH(QString, folder);
  QFETCH(QString, name);
  QFETCH(QString, path);
  QCOMPARE(JoinPath(folder, name), path);
}

void FileBrowserTest::folderListShowsPathAndSubfolders() {
  for (const char* sub : {"a/b/z", "a/b/Y", "a/b/.hidden", "a/b/z/deeper"}) {
    QVERIFY(QDir().mkpath(Path(sub)));
  }
  Touch(Path("a/b/file.r00"));
  browser_->OpenFolder(Path("a/b"));

  QStringList chain{QStringLiteral("/")};
  QString walked;
  for (const QString& part : Path("a/b").split(u'/', Qt::SkipEmptyParts)) {
    walked += u'/' + part;
    chain << walked;
  }
  // The path from / down to the folder, then its subfolders in byte order, hidden ones left out.
  QCOMPARE(Paths(folders_), (chain + QStringList{Path("a/b/Y"), Path("a/b/z")}));
  QCOMPARE(Texts(folders_).first(), QStringLiteral("/"));
  QCOMPARE(Texts(folders_).mid(chain.size() - 1),
           (QStringList{QStringLiteral("b"), QStringLiteral("Y"), QStringLiteral("z")}));
  QCOMPARE(folders_->currentItem()->data(Qt::UserRole).toString(), Path("a/b"));
}

void FileBrowserTest::fileListShowsFilesInByteOrder() {
  for (const char* name : {"b.r00", "B.r01", "a.txt", ".hidden", "_x.r02"}) Touch(Path(name));
  QVERIFY(QDir().mkpath(Path("folder")));
  QVERIFY(QFile::link(Path("a.txt"), Path("link.r03")));
  QVERIFY(QFile::link(Path("nowhere"), Path("broken.r04")));
  QCOMPARE(::mkfifo(QFile::encodeName(Path("pipe.r05")).constData(), 0600), 0);
  browser_->OpenFolder(dir_->path());

  // Regular files and links to them; no folders, hidden files, FIFOs or broken links.
  QCOMPARE(Texts(files_), (QStringList{"B.r01", "_x.r02", "a.txt", "b.r00", "link.r03"}));
  QCOMPARE(browser_->fileCount(), 5);
  QCOMPARE(browser_->FilePath(2), Path("a.txt"));
  QCOMPARE(browser_->FilePath(9), QString());
}

void FileBrowserTest::openingSetsCurrentDirectory() {
  QVERIFY(QDir().mkpath(Path("rel")));
  QSignalSpy opened(browser_.get(), &FileBrowser::folderOpened);
  browser_->OpenFolder(Path("rel"));
  QCOMPARE(QDir::currentPath(), Path("rel"));
  QCOMPARE(browser_->folder(), Path("rel"));
  QCOMPARE(opened.count(), 1);
  QCOMPARE(opened.at(0).at(0).toString(), Path("rel"));
}

void FileBrowserTest::activatingAFolderOpensIt() {
  QVERIFY(QDir().mkpath(Path("rel/cd1")));
  Touch(Path("rel/cd1/cd1.r00"));
  browser_->OpenFolder(Path("rel"));
  QListWidgetItem* sub = folders_->item(folders_->count() - 1);
  QCOMPARE(sub->text(), QStringLiteral("cd1"));
  emit folders_->itemActivated(sub);
  QCOMPARE(browser_->folder(), Path("rel/cd1"));
  QCOMPARE(Texts(files_), QStringList{"cd1.r00"});

  // The folder above, from the path part of the list.
  emit folders_->itemActivated(folders_->item(folders_->count() - 2));
  QCOMPARE(browser_->folder(), Path("rel"));
}

void FileBrowserTest::selectedPath() {
  Touch(Path("a.r00"));
  Touch(Path("b.r01"));
  browser_->OpenFolder(dir_->path());
  QCOMPARE(browser_->SelectedPath(), QString());  // nothing selected
  QSignalSpy double_clicked(browser_.get(), &FileBrowser::fileDoubleClicked);
  browser_->SelectFile(1);
  QCOMPARE(browser_->SelectedPath(), Path("b.r01"));
  emit files_->itemDoubleClicked(files_->item(1));
  QCOMPARE(double_clicked.count(), 1);
}

void FileBrowserTest::driveListOffersMountedVolumes() {
  browser_->OpenFolder(dir_->path());
  QStringList shown;
  for (int i = 0; i < drives_->count(); ++i) shown << drives_->itemText(i);
  QVERIFY(shown.contains(QStringLiteral("/")));
  const QString root = drives_->currentText();
  QVERIFY2(dir_->path().startsWith(root), qPrintable(root));

  // Choosing a drive opens its root.
  const int slash = static_cast<int>(shown.indexOf(QStringLiteral("/")));
  emit drives_->activated(slash);
  QCOMPARE(browser_->folder(), QStringLiteral("/"));
  QCOMPARE(Paths(folders_).first(), QStringLiteral("/"));
  QCOMPARE(drives_->currentText(), QStringLiteral("/"));
}

void FileBrowserTest::vanishedFolderIsNotOpened() {
  browser_->OpenFolder(dir_->path());
  browser_->OpenFolder(Path("gone"));
  QCOMPARE(browser_->folder(), dir_->path());
}

void FileBrowserTest::namesThatAreNotUtf8KeptAsBytes() {
  // Latin-1 bytes are no UTF-8: such names are listed, shown with replacement
  // characters, and opened by their bytes.
  const QByteArray base = QFile::encodeName(dir_->path());
  const QByteArray folder = base + "/d\xe9j\xe0";
  QCOMPARE(::mkdir(folder.constData(), 0700), 0);
  for (const QByteArray& name : {QByteArray("\xff.r00"), QByteArray("ok.r01")}) {
    FILE* file = std::fopen((folder + '/' + name).constData(), "wb");
    QVERIFY(file != nullptr);
    std::fclose(file);
  }
  browser_->OpenFolder(dir_->path());
  QCOMPARE(Texts(folders_).last(), QStringLiteral("d\ufffdj\ufffd"));

  emit folders_->itemActivated(folders_->item(folders_->count() - 1));
  QCOMPARE(browser_->fsFolder(), folder);
  QCOMPARE(Texts(folders_).last(), QStringLiteral("d\ufffdj\ufffd"));  // the path part shows it too
  QCOMPARE(Texts(files_), (QStringList{QStringLiteral("ok.r01"), QStringLiteral("\ufffd.r00")}));
  QCOMPARE(browser_->FsFilePath(1), folder + "/\xff.r00");
  browser_->SelectFile(1);
  QCOMPARE(browser_->FsSelectedPath(), folder + "/\xff.r00");
  char current[4096];
  QVERIFY(::getcwd(current, sizeof current) != nullptr);
  QCOMPARE(QByteArray(current), folder);
}

QTEST_MAIN(FileBrowserTest)
#include "test_file_browser.moc"
