// Files dropped on the window (text/uri-list): an SFV file or a digest list on
// the intro view or the check-release panel is checked, files on the create
// list are added under its rules, files on the check-single list become
// targets and an SFV file or a digest list on its field sets it; nothing is
// taken during a run.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "modes/check_single_mode.h"
#include "modes/create_mode.h"
#include "window/drop_target.h"
#include "window/operation_lock.h"
#include "zelvo/digest.h"

using namespace zelvo::desk;
using namespace zelvo::desk::testing;

namespace {

const QByteArray kCheckData = "123456789";  // CRC-32 CBF43926

std::unique_ptr<QMimeData> UriList(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// Drags `data` (or the files `paths`) over `target` and drops it there, as a
// file manager does; true when the control took the drag. The deferred work
// runs before it returns.
bool DropOn(QWidget* target, const QMimeData* data) {
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

bool DropOn(QWidget* target, const QStringList& paths) {
  return DropOn(target, UriList(paths).get());
}

}  // namespace

class DropTest : public QObject, public ModeTestWindow {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(OpenWindow("drops")); }
  void cleanup() { CloseWindow(); }

  void droppedPaths();
  void localPathOfUri_data();
  void localPathOfUri();
  void namesThatAreNotUtf8();
  void sfvOnIntroView_data();
  void sfvOnIntroView();
  void notTakenElsewhereOrDuringRun();
  void filesOnCreateList();
  void checkSingleTargetsAndSfv();
  void digestListsByName_data();
  void digestListsByName();

 private:
  template <typename Mode>
  Mode* Find() const {
    return form_->findChild<Mode*>();
  }
  void WriteRelease() {
    WriteFile(Path("rel/cd1.r00"), kCheckData);
    WriteFile(Path("rel/rel.sfv"), "cd1.r00 CBF43926\r\n");
  }
};

void DropTest::droppedPaths() {
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl::fromLocalFile("/m/a b.sfv"), QUrl("https://example.org/x.sfv"),
                 QUrl::fromLocalFile("/m/c")});
  QCOMPARE(DroppedPaths(data.get()), (QList<QByteArray>{"/m/a b.sfv", "/m/c"}));
  data->setText("/m/a.sfv");  // plain text is no file list
  data->removeFormat("text/uri-list");
  QCOMPARE(DroppedPaths(data.get()), QList<QByteArray>{});
  // As a file manager sends them: the bytes of names that are not UTF-8 escaped,
  // CR LF line ends, a comment line.
  data->setData("text/uri-list",
                "# from a file manager\r\nfile:///m/caf%E9.r00\r\nfile:///m/bad%FF%FE.sfv\r\n");
  QCOMPARE(DroppedPaths(data.get()), (QList<QByteArray>{"/m/caf\xe9.r00", "/m/bad\xff\xfe.sfv"}));
  QVERIFY(IsSfvPath("/m/R.SFV"));
  QVERIFY(!IsSfvPath("/m/r.sfv.txt"));
}

void DropTest::localPathOfUri_data() {
  QTest::addColumn<QByteArray>("uri");
  QTest::addColumn<QByteArray>("path");
  QTest::newRow("no host") << QByteArray("file:///m/a%20b.sfv") << QByteArray("/m/a b.sfv");
  QTest::newRow("localhost") << QByteArray("file://localhost/m/a") << QByteArray("/m/a");
  QTest::newRow("scheme in capitals") << QByteArray("FILE:///m/a") << QByteArray("/m/a");
  QTest::newRow("one slash") << QByteArray("file:/m/a") << QByteArray("/m/a");
  QTest::newRow("not UTF-8") << QByteArray("file:///m/caf%e9") << QByteArray("/m/caf\xe9");
  QTest::newRow("escaped % ? #") << QByteArray("file:///m/%25%3F%23") << QByteArray("/m/%?#");
  QTest::newRow("another host") << QByteArray("file://box/m/a") << QByteArray();
  QTest::newRow("web") << QByteArray("https://example.org/a.sfv") << QByteArray();
  QTest::newRow("relative") << QByteArray("file:a.sfv") << QByteArray();
}

void DropTest::localPathOfUri() {
  QFETCH(QByteArray, uri);
  QFETCH(QByteArray, path);
  QCOMPARE(LocalPathOfUri(uri), path);
}

void DropTest::sfvOnIntroView_data() {
  QTest::addColumn<bool>("on_panel");
  QTest::newRow("intro view") << false;
  QTest::newRow("check-release panel") << true;
}

void DropTest::sfvOnIntroView() {
  QFETCH(bool, on_panel);
  WriteRelease();
  auto* mode = Find<CheckReleaseMode>();
  if (on_panel) form_->cmdLabel2Click();
  QWidget* target = on_panel ? static_cast<QWidget*>(mode->Status2->viewport()) : form_->IntroPanel;
  // The SFV file is picked out of what is dropped with it.
  QVERIFY(DropOn(target, {Path("rel/cd1.r00"), Path("rel/rel.sfv")}));
  QVERIFY(form_->Check_All_Panel->isVisibleTo(form_.get()));
  QCOMPARE(mode->ChA_SFV_FN_Edit->text(), Path("rel/rel.sfv"));
  QVERIFY2(mode->Status2->toPlainText().contains("GOOD"), qPrintable(mode->Status2->toPlainText()));
}

void DropTest::notTakenElsewhereOrDuringRun() {
  WriteRelease();
  auto* mode = Find<CheckReleaseMode>();
  // No SFV file among the files: not taken.
  QVERIFY(!DropOn(form_->IntroPanel, {Path("rel/cd1.r00")}));
  // The intro view does not take a drop while the create mode is shown.
  form_->cmdLabel1Click();
  QVERIFY(!DropOn(form_->IntroPanel, {Path("rel/rel.sfv")}));
  // Nothing is taken while a run holds the window.
  form_->cmdLabel2Click();
  {
    const auto run = form_->operation_lock().TryBegin(Find<CreateMode>());
    QVERIFY(run);
    QVERIFY(!DropOn(mode->ChA_SFV_FN_Edit, {Path("rel/rel.sfv")}));
    QVERIFY(!DropOn(Find<CreateMode>()->ListBox1->viewport(), {Path("rel/cd1.r00")}));
    QVERIFY(!DropOn(Find<CheckSingleMode>()->ListBox2->viewport(), {Path("rel/cd1.r00")}));
  }
  QVERIFY(mode->Status2->toPlainText().isEmpty() ||
          !mode->Status2->toPlainText().contains("cd1.r00"));
  QVERIFY(Find<CreateMode>()->Entries().isEmpty());
  QVERIFY(Find<CheckSingleMode>()->Targets().isEmpty());
  QVERIFY(dialogs_->shown.empty());
}

void DropTest::filesOnCreateList() {
  WriteFile(Path("Album/cd1.r00"), kCheckData);
  WriteFile(Path("Album/notes.txt"), kCheckData);
  WriteFile(Path("Album/sub/deeper.r01"), kCheckData);
  WriteFile(Path("Album/Album.sfv"), kCheckData);
  WriteFile(Path("loose.rar"), kCheckData);
  auto* mode = Find<CreateMode>();
  form_->cmdLabel1Click();
  dialogs_->yes_no_answers = {true};
  // A folder gives its own files but its SFV files; an SFV file dropped by
  // itself is a file like any other.
  QVERIFY(DropOn(mode->ListBox1->viewport(), {Path("Album"), Path("loose.rar")}));
  QCOMPARE(mode->Entries(),
           (QStringList{Path("Album/cd1.r00"), Path("Album/notes.txt"), Path("loose.rar")}));
  QCOMPARE(dialogs_->CountOf(ShownBox::YesNo), 1);
  QCOMPARE(dialogs_->shown.front().text,
           QStringLiteral("Add 1 file that is not part of a RAR archive or MP3 set?\n\n"
                          "notes.txt"));
  dialogs_->yes_no_answers = {true};
  QVERIFY(DropOn(mode->ListBox1->viewport(), {Path("Album/Album.sfv")}));
  QCOMPARE(mode->Entries(), (QStringList{Path("Album/Album.sfv"), Path("Album/cd1.r00"),
                                         Path("Album/notes.txt"), Path("loose.rar")}));
  QCOMPARE(dialogs_->shown.back().text,
           QStringLiteral("Add 1 file that is not part of a RAR archive or MP3 set?\n\n"
                          "Album.sfv"));
  QVERIFY(mode->SFVname1->text().isEmpty());  // a drop names no SFV file
}

void DropTest::checkSingleTargetsAndSfv() {
  WriteRelease();
  WriteFile(Path("rel/other.sfv"), "x 0\r\n");
  auto* mode = Find<CheckSingleMode>();
  form_->cmdLabel3Click();
  QVERIFY(DropOn(mode->ListBox2->viewport(), {Path("rel/cd1.r00"), Path("rel")}));
  QCOMPARE(mode->Targets(), QStringList{Path("rel/cd1.r00")});
  // Only an SFV file sets the field.
  QVERIFY(!DropOn(mode->SingleSFVName, {Path("rel/cd1.r00")}));
  QVERIFY(DropOn(mode->SingleSFVName, {Path("rel/rel.sfv"), Path("rel/other.sfv")}));
  QCOMPARE(mode->SingleSFVName->text(), Path("rel/rel.sfv"));
  QVERIFY(mode->Status3->toPlainText().isEmpty() ||
          !mode->Status3->toPlainText().contains("GOOD"));  // nothing runs by itself
}

void DropTest::digestListsByName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("algorithm");  // of the list's line
  QTest::addColumn<bool>("taken");
  using A = zelvo::DigestAlgorithm;
  QTest::newRow("SHA256SUMS") << "SHA256SUMS" << int(A::kSha256) << true;
  QTest::newRow("md5sums.txt") << "md5sums.txt" << int(A::kMd5) << true;
  QTest::newRow(".SHA512") << "rel.SHA512" << int(A::kSha512) << true;
  QTest::newRow(".xxh128") << "rel.xxh128" << int(A::kXxh128) << true;
  QTest::newRow("no telling name") << "checksums" << int(A::kSha256) << false;
}

// A digest list is taken by its name, as an SFV file is: on the intro view it
// is checked at once, on the check-single field it is the list.
void DropTest::digestListsByName() {
  QFETCH(QString, name);
  QFETCH(int, algorithm);
  QFETCH(bool, taken);
  WriteFile(Path("rel/cd1.r00"), kCheckData);
  const std::string hex =
      zelvo::DigestOf(static_cast<zelvo::DigestAlgorithm>(algorithm), kCheckData.toStdString());
  WriteFile(Path("rel/" + name), QByteArray::fromStdString(hex) + "  cd1.r00\n");
  QCOMPARE(IsChecksumListPath(QFile::encodeName(Path("rel/" + name))), taken);
  auto* single = Find<CheckSingleMode>();
  form_->cmdLabel3Click();
  QCOMPARE(DropOn(single->SingleSFVName, {Path("rel/" + name)}), taken);
  form_->cmdLabel2Click();
  auto* release = Find<CheckReleaseMode>();
  QCOMPARE(DropOn(release->Status2->viewport(), {Path("rel/cd1.r00"), Path("rel/" + name)}), taken);
  if (taken) {
    QCOMPARE(release->ChA_SFV_FN_Edit->text(), Path("rel/" + name));
    QCOMPARE(single->SingleSFVName->text(), Path("rel/" + name));
  }
  QCOMPARE(release->Status2->toPlainText().contains("-> file is GOOD"), taken);
}

void DropTest::namesThatAreNotUtf8() {
  // Latin-1 names: bytes 0xE9, 0xFF and 0xFE are no UTF-8.
  const QByteArray folder = QFile::encodeName(dir_->path());
  const QByteArray file = folder + "/caf\xe9.r00";
  const QByteArray sfv = folder + "/bad\xff\xfe.sfv";
  WriteFsFile(file, kCheckData);
  WriteFsFile(sfv, "caf\xe9.r00 CBF43926\r\n");
  const auto drop = [](QWidget* target, const QList<QByteArray>& paths) {
    QMimeData data;
    QByteArray list;
    for (const QByteArray& path : paths) list += "file://" + path.toPercentEncoding("/") + "\r\n";
    data.setData("text/uri-list", list);
    return DropOn(target, &data);
  };

  // On the intro view: the release is checked; the field shows the name as the lists do.
  auto* release = Find<CheckReleaseMode>();
  QVERIFY(drop(form_->IntroPanel, {sfv}));
  QCOMPARE(release->ChA_SFV_FN_Edit->text(), Path("bad\ufffd\ufffd.sfv"));
  QVERIFY2(release->Status2->toPlainText().contains("GOOD"),
           qPrintable(release->Status2->toPlainText()));

  // On the create list and the check-single list and field.
  auto* create = Find<CreateMode>();
  form_->cmdLabel1Click();
  QVERIFY(drop(create->ListBox1->viewport(), {file}));
  QCOMPARE(create->FsEntries(), QList<QByteArray>{file});
  auto* single = Find<CheckSingleMode>();
  form_->cmdLabel3Click();
  QVERIFY(drop(single->ListBox2->viewport(), {file}));
  QVERIFY(drop(single->SingleSFVName, {sfv}));
  QCOMPARE(single->FsTargets(), QList<QByteArray>{file});
  single->SingleCheckNowClick();
  QVERIFY2(single->Status3->toPlainText().contains("GOOD"),
           qPrintable(single->Status3->toPlainText()));
  QVERIFY(dialogs_->shown.empty());
}

QTEST_MAIN(DropTest)
#include "test_drops.moc"
