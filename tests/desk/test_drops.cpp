// Files dropped on the window (text/uri-list): an SFV file on the intro view or
// the check-release panel is checked, files on the create list are added under
// its rules, files on the check-single list become targets and an SFV file on
// its field sets it; nothing is taken during a run.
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

// Drags `paths` over `target` and drops them there, as a file manager does;
// true when the control took the drag. The deferred work runs before it returns.
bool DropOn(QWidget* target, const QStringList& paths) {
  const std::unique_ptr<QMimeData> data = UriList(paths);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

}  // namespace

class DropTest : public QObject, public ModeTestWindow {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(OpenWindow("drops")); }
  void cleanup() { CloseWindow(); }

  void droppedPaths();
  void sfvOnIntroView_data();
  void sfvOnIntroView();
  void notTakenElsewhereOrDuringRun();
  void filesOnCreateList();
  void checkSingleTargetsAndSfv();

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
  QCOMPARE(DroppedPaths(data.get()), (QStringList{"/m/a b.sfv", "/m/c"}));
  data->setText("/m/a.sfv");  // plain text is no file list
  data->removeFormat("text/uri-list");
  QCOMPARE(DroppedPaths(data.get()), QStringList{});
  QVERIFY(IsSfvPath("/m/R.SFV"));
  QVERIFY(!IsSfvPath("/m/r.sfv.txt"));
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
  // A folder gives its own files; an SFV file here is a file like any other.
  QVERIFY(DropOn(mode->ListBox1->viewport(), {Path("Album"), Path("loose.rar")}));
  QCOMPARE(mode->Entries(), (QStringList{Path("Album/Album.sfv"), Path("Album/cd1.r00"),
                                         Path("Album/notes.txt"), Path("loose.rar")}));
  QCOMPARE(dialogs_->CountOf(ShownBox::YesNo), 1);
  QCOMPARE(dialogs_->shown.front().text,
           QStringLiteral("Add 2 files that are not part of a RAR archive or MP3 set?"));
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

QTEST_MAIN(DropTest)
#include "test_drops.moc"
