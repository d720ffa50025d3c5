// "Save as..." in the status panes' context menu: the pane's lines written to
// the chosen file, put in place whole; cancelling writes nothing.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "scripted_dialogs.h"
#include "window/status_pane.h"
#include "window/status_pane_saving.h"

using namespace zelvo::desk;
using zelvo::desk::testing::ScriptedDialogs;
using zelvo::desk::testing::ShownBox;

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class StatusPaneSavingTest : public QObject {
  Q_OBJECT

 private slots:
  void menuSavesThePane();
  void cancelWritesNothing();
  void unwritableKeepsTheOldFile();
};

void StatusPaneSavingTest::menuSavesThePane() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  QWidget window;
  StatusPane* pane = MakeStatusPane(&window, 0, 0, 200, 100);
  AddStatusLines(pane, {"( Processing file a.r00 )", "", "[ 1 files tested ] - [ 1 good ]",
                        QString::fromUtf8("\u00e9t\u00e9.r01")});
  const QString target = dir.filePath("log.txt");
  QFile old(target);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("an older, longer file that is replaced\n");
  old.close();
  dialogs.file_answers = {target};

  const std::unique_ptr<QMenu> menu(StatusPaneMenu(pane, QPoint(1, 1), dialogs));
  const QList<QAction*> actions = menu->actions();
  QVERIFY(actions.size() > 2);
  // Qt's own entries stay, Copy and Select All among them; ours comes last.
  QStringList texts;
  for (const QAction* action : actions) texts << action->text().remove('&').section('\t', 0, 0);
  QVERIFY2(texts.contains("Copy") && texts.contains("Select All"), qPrintable(texts.join('|')));
  QCOMPARE(texts.back(), QStringLiteral("Save as..."));
  actions.back()->trigger();

  QCOMPARE(dialogs.file_dialogs_run.size(), std::size_t{1});
  QVERIFY(dialogs.file_dialogs_run.front().save);
  QCOMPARE(ReadBytes(target), QString::fromUtf8("( Processing file a.r00 )\n\n[ 1 files tested ] - "
                                                "[ 1 good ]\n\u00e9t\u00e9.r01\n")
                                  .toUtf8());
  QVERIFY(dialogs.shown.empty());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});  // no leftovers
}

void StatusPaneSavingTest::cancelWritesNothing() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  QWidget window;
  StatusPane* pane = MakeStatusPane(&window, 0, 0, 200, 100);
  AddStatusLine(pane, "x");
  dialogs.file_answers = {std::nullopt};
  SaveStatusPane(pane, dialogs);
  QVERIFY(QDir(dir.path()).isEmpty());
}

void StatusPaneSavingTest::unwritableKeepsTheOldFile() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  QWidget window;
  StatusPane* pane = MakeStatusPane(&window, 0, 0, 200, 100);
  AddStatusLine(pane, "x");
  // A folder where the file would go: the error box, nothing else changed.
  QVERIFY(QDir(dir.path()).mkdir("taken"));
  dialogs.file_answers = {dir.filePath("taken")};
  const std::unique_ptr<QMenu> menu(StatusPaneMenu(pane, QPoint(1, 1), dialogs));
  menu->actions().back()->trigger();
  QCOMPARE(dialogs.CountOf(ShownBox::Error), 1);
  QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

QTEST_MAIN(StatusPaneSavingTest)
#include "test_status_pane_saving.moc"
