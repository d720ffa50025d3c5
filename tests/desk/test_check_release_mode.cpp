// The check-release mode driven through its handlers, with scripted dialogs:
// the controls, the reader's rules line by line, the pane texts of a run, the
// aborts, SFV files of our own tool and of the peers, an SFV that cannot be
// repaired in place, and a run that an error ends.
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/desk_builder.h"
#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "modes/create_mode.h"
#include "platform/web_opener.h"
#include "reader_table.h"
#include "scripted_dialogs.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/operation_lock.h"
#include "window/status_pane.h"
#include "window/status_writer.h"
#include "zelvo/crc32.h"

using zelvo::desk::BoxOwner;
using zelvo::desk::CheckReleaseMode;
using zelvo::desk::CreateMode;
using zelvo::desk::MessagePump;
using zelvo::desk::OperationLock;
using zelvo::desk::StatusLines;
using zelvo::desk::StatusPane;
using zelvo::desk::StatusPaneWriter;
using zelvo::desk::Tmainform;
using zelvo::desk::WebOpener;
using zelvo::desk::testing::AsUnprivilegedUser;
using zelvo::desk::testing::ModeTestWindow;
using zelvo::desk::testing::ScriptedDialogs;
using zelvo::desk::testing::ShownBox;
using zelvo::desk::testing::WriteFile;

namespace {

// The button shows this caption whenever no run is going and "Abort" during one, so tests compare
// against it to tell the two states apart. It is also back at once after an Abort, before the run
// has ended, so it must be read together with isEnabled().
const QString kIdle = QStringLiteral("Perform SFV Check Now!");
// Both the start text of Status2 and the last line of a complete run. A run that an error ends
// doesn't write it.
const QString kReady = QStringLiteral("Status: Ready...");

// Each line gets its own CR LF, the last one too. An empty element becomes a bare CR LF, and an
// empty list gives no bytes at all.
QByteArray CrLfLines(const QList<QByteArray>& lines) {
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Chained arg() calls fill the lowest marker still left, so the order of the calls must stay that
// of the numbers: Summary(3, 1, 1, 1) puts 3 before "files processed".
QString Summary(int processed, int good, int bad, int missing) {
  return QStringLiteral("[ %1 files processed ] - [ %2 good ] - [ %3 bad ] - [ %4 missing ]")
      .arg(processed)
      .arg(good)
      .arg(bad)
      .arg(missing);
}

// The whole of Status2 after a complete run: each result line replaced its
// "Processing" line below the empty line of the start.
QStringList RunLines(const QString& sfv_name, const QStringList& results, const QString& summary) {
  // With one result the list has seven entries: start line, empty line, the result, a line of a
  // single blank, the summary, an empty line and kReady. The blank line and the empty lines differ
  // in an exact comparison. SummaryOf counts on the summary being third from the end.
  return QStringList{QStringLiteral("Processing SFV file ") + sfv_name + QStringLiteral("..."),
                     QString()} +
         results + QStringList{QStringLiteral(" "), summary, QString(), kReady};
}

// A file that can't be opened and an empty file both give empty bytes, so a comparison with this
// result says something only when the expected bytes are not empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The summary line of a finished run's log.
QString SummaryOf(const QStringList& log) {
  // A run without entries leaves six lines, so the summary is at index 3; with one entry there are
  // seven and it is at index 4. A log of fewer than three lines gives a null string, which equals
  // no Summary().
  return log.size() >= 3 ? log.at(log.size() - 3) : QString();
}

// Where a program is, or empty when it is not installed.
QString Program(const QString& name) {
  return QStandardPaths::findExecutable(name);
}

// The paths this process holds open.
QStringList OpenPaths() {
  // Each entry of /proc/self/fd is a link to what the descriptor has open. Tests use the list
  // after a run to see that the SFV was closed, also when an error ended the run.
  QStringList paths;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  // QDir::System keeps the links whose target is no ordinary path, such as pipes and sockets;
  // QDir::Files alone would drop them.
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    paths << QFileInfo(fds.filePath(fd)).symLinkTarget();
  }
  return paths;
}

}  // namespace

// Qt Test runs initTestCase once, and init and cleanup around every test function and every row of
// its _data slot, so each row works on a window of its own. The private base supplies the window,
// the scripted dialogs, the pump and the test folder. The run is synchronous: a click returns when
// the run has ended, and whatever a test does in the middle of one must come from a timer or a
// posted event that the run's pump delivers.
class CheckReleaseModeTest : public QObject, private ModeTestWindow {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void controlsStartInPlace_data();
  void controlsStartInPlace();
  void tabOrder();
  void sfvFileDialog();
  void startHints_data();
  void startHints();

  void lineVerdicts_data();
  void lineVerdicts();
  void paneTextsAfterRun_data();
  void paneTextsAfterRun();
  void noEntryLines();
  void relativePathAndCurrentDirectory();
  void abortDuringLargeFile();
  void abortWithReadsAhead();
  void abortDuringFirstPump();
  void keyboardStartsAndAborts();
  void abortWhileSkippingLongLine();
  void peerSfvFilesAllGood_data();
  void peerSfvFilesAllGood();
  void lfSfvInReadOnlyFolder();
  void readerTable();
  void notSfvTextIsNeverRewritten();
  void unreadableListedFile();
  void startCheckFromOutside();
  void heldLinesReachThePaneBeforeEvents();

 private:
  // Writes `sfv` (bytes) as set.sfv in the release folder and checks it.
  void RunWith(const QByteArray& sfv);
  // Read from the pane at each call, so a value taken inside a timer handler shows the pane as it
  // was at that moment.
  QStringList Log() const { return StatusLines(mode_->Status2); }
  QStringList Listed() const { return StatusLines(mode_->Status2b); }

  // Found in form_ and owned by the window, not by the test. A test that rebuilds form_ must look
  // it up again, or it points at a destroyed object.
  CheckReleaseMode* mode_ = nullptr;
};

// The runs read on two CPUs at most, and ctest gives this test the byte-wise
// CRC kernel: a 64 MiB file then takes long enough for the window to pump
// while it is read (the fast kernels on every CPU read it in a few
// milliseconds), and files behind it are still read ahead.
void CheckReleaseModeTest::initTestCase() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  // The two CPUs are taken from those the process may already use, since a container can forbid
  // CPU 0 or 1. With 4 to 7 allowed the set becomes 4 and 5; with a single CPU allowed it holds
  // just that one.
  for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &two);
    ++kept;
  }
  // Process id 0 means the calling thread. Threads started later inherit its mask, so this has to
  // happen before a run starts its readers.
  QCOMPARE(sched_setaffinity(0, sizeof two, &two), 0);
}

void CheckReleaseModeTest::init() {
  QVERIFY(OpenWindow(QStringLiteral("check")));
  form_->cmdLabel2Click();
  mode_ = form_->findChild<CheckReleaseMode*>();
  QVERIFY(mode_ != nullptr);
}

void CheckReleaseModeTest::cleanup() {
  CloseWindow();
}

// Blocks until the run has ended, normally, by an Abort or by an error, so callers can read the
// panes on the next line. A second call in the same test overwrites set.sfv and starts a fresh
// run.
void CheckReleaseModeTest::RunWith(const QByteArray& sfv) {
  WriteFile(Path("rel/set.sfv"), sfv);
  mode_->ChA_SFV_FN_Edit->setText(Path("rel/set.sfv"));
  mode_->ChA_CheckNow->click();  // through the handler guard, as a click runs it
}

void CheckReleaseModeTest::controlsStartInPlace_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");

  QTest::newRow("Image1") << "Image1" << QRect(2, 2, 177, 391) << QString();
  QTest::newRow("ChA_SFV_Select") << "ChA_SFV_Select" << QRect(184, 16, 113, 20) << "SFV File...";
  QTest::newRow("ChA_SFV_FN_Edit") << "ChA_SFV_FN_Edit" << QRect(304, 18, 375, 15) << "";
  QTest::newRow("ChA_CheckNow") << "ChA_CheckNow" << QRect(184, 40, 497, 25) << kIdle;
  QTest::newRow("Gauge2") << "Gauge2" << QRect(184, 72, 497, 25) << QString();
  // The pane's text ends with a line break, which StatusLines doesn't count as one more line:
  // these three text lines come back from Log() as kReady and one empty line.
  QTest::newRow("Status2") << "Status2" << QRect(184, 104, 497, 145) << "Status: Ready...\n\n";
  QTest::newRow("Status2b") << "Status2b" << QRect(184, 264, 497, 113)
                            << "(only bad and missing files will be listed here)\n\n";
}

void CheckReleaseModeTest::controlsStartInPlace() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);

  // findChild searches all levels, so the parent is compared as well: the geometry is relative to
  // the parent and would mean something else for a control nested deeper.
  auto* control = form_->Check_All_Panel->findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  QCOMPARE(control->parentWidget(), form_->Check_All_Panel);
  QCOMPARE(control->geometry(), geometry);
  QVERIFY(!control->isHidden());
  // The branches check what is particular to a kind of control; a control that is none of these
  // kinds gets just the shared checks above. The label branch never looks at the text column, so
  // Image1 leaves it null.
  if (auto* picture = qobject_cast<QLabel*>(control)) {
    // The control is 391 pixels high and the picture 345, so centring leaves 23 pixels above and
    // below it.
    QCOMPARE(picture->pixmap().size(), QSize(177, 345));  // the hint card, unscaled
    QCOMPARE(picture->alignment(), Qt::AlignCenter);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QCOMPARE(button->text(), text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QCOMPARE(edit->text(), text);
    QVERIFY(!edit->hasFrame());
    QVERIFY(!edit->isReadOnly());
  } else if (auto* pane = qobject_cast<StatusPane*>(control)) {
    QCOMPARE(pane->toPlainText(), text);
    QVERIFY(pane->isReadOnly());
    QCOMPARE(pane->wordWrapMode(), QTextOption::NoWrap);
  }
}

void CheckReleaseModeTest::tabOrder() {
  // The focus chain is a ring through the widgets of the window, including those outside this
  // mode. The walk goes round it once from the first control and notes the expected ones in the
  // order met, so widgets in between do no harm but a swapped pair fails the comparison.
  const QList<QWidget*> expected = {mode_->ChA_SFV_Select, mode_->ChA_SFV_FN_Edit,
                                    mode_->ChA_CheckNow, mode_->Status2, mode_->Status2b};
  QList<QWidget*> seen;
  QWidget* widget = mode_->ChA_SFV_Select;
  do {
    if (expected.contains(widget) && !seen.contains(widget)) seen << widget;
    widget = widget->nextInFocusChain();
  } while (widget != mode_->ChA_SFV_Select);
  QCOMPARE(seen, expected);
}

void CheckReleaseModeTest::sfvFileDialog() {
  // The answers are used up in order, one for each dialog run: the first click gets the path, the
  // second gets nullopt, which stands for Cancel.
  dialogs_->file_answers.push_back(QStringLiteral("/Rel/CD1.SFV"));
  dialogs_->file_answers.push_back(std::nullopt);
  mode_->ChA_SFV_Select->click();
  QCOMPARE(dialogs_->file_dialogs_run.back().title, QStringLiteral("Select SFV File"));
  QCOMPARE(dialogs_->file_dialogs_run.back().initial_file, QStringLiteral("*.sfv"));
  // The path names no existing file and keeps its capitals: choosing a file only fills the edit,
  // and whether the file is there is asked when the check starts.
  QCOMPARE(mode_->ChA_SFV_FN_Edit->text(), QStringLiteral("/Rel/CD1.SFV"));  // as chosen
  mode_->ChA_SFV_Select->click();  // cancelled: nothing changes
  QCOMPARE(mode_->ChA_SFV_FN_Edit->text(), QStringLiteral("/Rel/CD1.SFV"));
  QVERIFY(dialogs_->shown.empty());
}

void CheckReleaseModeTest::startHints_data() {
  QTest::addColumn<QString>("path");  // relative to the test folder; null: empty edit
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");

  const QString sorry = QStringLiteral("Sorry");
  const QString not_found = QStringLiteral("The SFV file you specified was not found.");
  QTest::newRow("empty") << QString() << "Small hint :)"
                         << "You need to select a SFV file first!";
  QTest::newRow("no such file") << "none.sfv" << sorry << not_found;
  QTest::newRow("a folder") << "rel" << sorry << not_found;
  // startHints writes rel/set.sfv, so a handler that trimmed the edit would find the file and
  // start a run; the message proves that the blank counts as part of the name.
  QTest::newRow("blank after the name") << "rel/set.sfv " << sorry << not_found;  // not trimmed
}

void CheckReleaseModeTest::startHints() {
  QFETCH(QString, path);
  QFETCH(QString, caption);
  QFETCH(QString, text);

  WriteFile(Path("rel/set.sfv"), "a.r00 00000000\r\n");
  // A null path is put in as it is and leaves the edit empty; the other rows become full paths in
  // the test folder.
  mode_->ChA_SFV_FN_Edit->setText(path.isNull() ? path : Path(path));
  mode_->ChA_CheckNow->click();

  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown[0].caption, caption);
  QCOMPARE(dialogs_->shown[0].text, text);
  QCOMPARE(dialogs_->shown[0].owner, BoxOwner::FreeStanding);
  // No run has begun, so the pane still holds its start text, not even a "Processing SFV file"
  // line.
  QCOMPARE(Log(), (QStringList{kReady, QString()}));
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
  // A run changes into the folder of its SFV, so an unchanged current directory shows that the
  // refusal came before that step.
  QCOMPARE(QDir::currentPath(), start_dir_);
}

void CheckReleaseModeTest::lineVerdicts_data() {
  QTest::addColumn<QByteArray>("sfv");
  QTest::addColumn<QStringList>("results");  // Status2, one line per processed entry
  QTest::addColumn<QStringList>("listed");   // Status2b before "---"
  QTest::addColumn<QList<int>>("counts");    // processed, good, bad, missing

  // Files of the release (made by the test): cd1.r00, abcdefghijklmnop.r00,
  // cbf43926.bin and "my song.mp3" hold "123456789" (CRC CBF43926); CD2.R00
  // holds "1" (CRC 83DCEFB7); empty.r00 is empty; folder.r00 is a folder and
  // fifo.r00 a FIFO.
  const QString good =
      QStringLiteral("cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD");
  const QString bad =
      QStringLiteral("cd1.r00 ... local CRC32 = 0xCBF43926 ... failed -> file is BAD");
  const QString bad_listed = QStringLiteral("BAD    : cd1.r00 (filesize 9)");
  // A file that wasn't read shows 00000000 without "0x". That tells it apart from an empty file,
  // whose calculated CRC is shown as 0x00000000.
  auto missing = [](const QString& name) {
    return name + QStringLiteral(" ... local CRC32 = 00000000 ... not found ->   MiSSiNG");
  };
  auto missing_listed = [](const QString& name) { return QStringLiteral("MISSING: ") + name; };
  using Counts = QList<int>;
  const QStringList none;

  QTest::newRow("upper-case digits")
      << QByteArray("cd1.r00 CBF43926") << QStringList{good} << none << Counts{1, 1, 0, 0};
  QTest::newRow("lower-case digits")
      << QByteArray("cd1.r00 cbf43926") << QStringList{good} << none << Counts{1, 1, 0, 0};
  QTest::newRow("other CRC") << QByteArray("cd1.r00 DEADBEEF") << QStringList{bad}
                             << QStringList{bad_listed} << Counts{1, 0, 1, 0};
  // The listed digits are the first seven of the right CRC. The comparison needs all eight, so a
  // shortened value makes the file bad even though nothing in it contradicts the content.
  QTest::newRow("seven digits never match") << QByteArray("cd1.r00 CBF4392") << QStringList{bad}
                                            << QStringList{bad_listed} << Counts{1, 0, 1, 0};
  // The calculated CRC is looked for in the whole line, the name included, and letter case doesn't
  // count. The name already contains cbf43926, so the file is good although the value listed
  // behind it is 00000000.
  QTest::newRow("CRC inside the name")
      << QByteArray("cbf43926.bin 00000000")
      << QStringList{"cbf43926.bin ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD"} << none
      << Counts{1, 1, 0, 0};
  // With text behind the CRC the name ends at the first blank, which still gives cd1.r00 here.
  QTest::newRow("text after the CRC") << QByteArray("cd1.r00 CBF43926 (volume 1)")
                                      << QStringList{good} << none << Counts{1, 1, 0, 0};
  // A semicolon anywhere drops the line, not just one at its start. This file doesn't exist, so a
  // line that was kept would show up as missing.
  QTest::newRow("; in the name") << QByteArray("part;1.r00 CBF43926") << none << none
                                 << Counts{0, 0, 0, 0};
  // The file exists and its CRC is right, yet the line isn't counted at all, not even as good.
  QTest::newRow("; at the end") << QByteArray("cd1.r00 CBF43926 ;") << none << none
                                << Counts{0, 0, 0, 0};
  // "a.r" plus a blank plus four digits makes 8 characters, one short of an entry, so the line is
  // skipped without a word. The next row has 9 and is checked. The line end isn't part of the
  // length.
  QTest::newRow("8 characters") << QByteArray("a.r 1234") << none << none << Counts{0, 0, 0, 0};
  QTest::newRow("9 characters") << QByteArray("a.r 12345") << QStringList{missing("a.r")}
                                << QStringList{missing_listed("a.r")} << Counts{1, 0, 0, 1};
  // A line that ends in a CRC has everything before it as the name, so blanks inside the name
  // survive.
  QTest::newRow("name with blanks")
      << QByteArray("my song.mp3 CBF43926")
      << QStringList{"my song.mp3 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD"} << none
      << Counts{1, 1, 0, 0};
  // The line no longer ends in the CRC, so the name stops at the first blank: the run looks for
  // "my" and reports that as missing, although "my song.mp3" is there with the right content.
  QTest::newRow("name with blanks, text after the CRC")
      << QByteArray("my song.mp3 CBF43926 x") << QStringList{missing("my")}
      << QStringList{missing_listed("my")} << Counts{1, 0, 0, 1};
  // A tab doesn't separate name and CRC. The line holds no blank, so all of it is taken as the
  // name.
  QTest::newRow("tab before the CRC")
      << QByteArray("cd1.r00\tCBF43926") << QStringList{missing("cd1.r00\tCBF43926")}
      << QStringList{missing_listed("cd1.r00\tCBF43926")} << Counts{1, 0, 0, 1};
  // The line has 9 characters and so counts as an entry. Its name is empty and must end as
  // missing; joined to the folder it would otherwise name the folder itself.
  QTest::newRow("leading blank: empty name")
      << QByteArray(" CBF43926") << QStringList{missing("")} << QStringList{missing_listed("")}
      << Counts{1, 0, 0, 1};
  // Whole names: a name cut to 12 characters could not say which file is bad.
  QTest::newRow("bad long name whole")
      << QByteArray("abcdefghijklmnop.r00 00000000")
      << QStringList{"abcdefghijklmnop.r00 ... local CRC32 = 0xCBF43926 ... failed -> file is BAD"}
      << QStringList{"BAD    : abcdefghijklmnop.r00 (filesize 9)"} << Counts{1, 0, 1, 0};
  QTest::newRow("good long name whole")
      << QByteArray("abcdefghijklmnop.r00 CBF43926")
      << QStringList{"abcdefghijklmnop.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD"}
      << none << Counts{1, 1, 0, 0};
  QTest::newRow("missing long name whole")
      << QByteArray("abcdefghijklmnopqrst.r00 CBF43926")
      << QStringList{missing("abcdefghijklmnopqrst.r00")}
      << QStringList{missing_listed("abcdefghijklmnopqrst.r00")} << Counts{1, 0, 0, 1};
  // A line is kept whole up to 64 KiB, as sfvverify keeps it.
  QTest::newRow("CRC beyond character 255")
      << QByteArray("cd1.r00 " + QByteArray(240, 'x') + "CBF43926") << QStringList{good} << none
      << Counts{1, 1, 0, 0};
  // 8 characters of name and blank, 65520 of filling and 8 digits make exactly 65536 bytes, so the
  // last digit is the last byte kept.
  QTest::newRow("CRC ends at byte 65536")
      << QByteArray("cd1.r00 " + QByteArray(65520, 'x') + "CBF43926") << QStringList{good} << none
      << Counts{1, 1, 0, 0};
  // One more filling byte moves the end of the CRC to 65537. The last digit is cut off, seven are
  // left, and the file is bad; its name, at the front of the line, is still found.
  QTest::newRow("CRC beyond byte 65536")
      << QByteArray("cd1.r00 " + QByteArray(65521, 'x') + "CBF43926") << QStringList{bad}
      << QStringList{bad_listed} << Counts{1, 0, 1, 0};
  // Entries are counted, not files: the same name on two lines is checked and reported twice. The
  // bytes already end in CR LF, and the one lineVerdicts adds makes an empty line, too short to be
  // an entry.
  QTest::newRow("listed twice") << CrLfLines({"cd1.r00 CBF43926", "cd1.r00 CBF43926"})
                                << QStringList{good, good} << none << Counts{2, 2, 0, 0};
  // The CRC-32 of no bytes at all is 0, so an empty file can be good like any other and must not
  // be taken for an unread one.
  QTest::newRow("empty file")
      << QByteArray("empty.r00 00000000")
      << QStringList{"empty.r00 ... local CRC32 = 0x00000000 ... match  -> file is GOOD"} << none
      << Counts{1, 1, 0, 0};
  QTest::newRow("empty file, other CRC")
      << QByteArray("empty.r00 FFFFFFFF")
      << QStringList{"empty.r00 ... local CRC32 = 0x00000000 ... failed -> file is BAD"}
      << QStringList{"BAD    : empty.r00 (filesize 0)"} << Counts{1, 0, 1, 0};
  // The disk has CD2.R00, and the letter case of the name doesn't matter for finding it. The panes
  // show the name as the SFV writes it.
  QTest::newRow("listed in another letter case")
      << QByteArray("cd2.r00 83DCEFB7")
      << QStringList{"cd2.r00 ... local CRC32 = 0x83DCEFB7 ... match  -> file is GOOD"} << none
      << Counts{1, 1, 0, 0};
  QTest::newRow("a folder is missing")
      << QByteArray("folder.r00 00000000") << QStringList{missing("folder.r00")}
      << QStringList{missing_listed("folder.r00")} << Counts{1, 0, 0, 1};
  // Opening a FIFO for reading waits until somebody opens it for writing. Nobody does here, so a
  // check that opened it would hang the test instead of failing it.
  QTest::newRow("a FIFO is missing, never opened")
      << QByteArray("fifo.r00 00000000") << QStringList{missing("fifo.r00")}
      << QStringList{missing_listed("fifo.r00")} << Counts{1, 0, 0, 1};
}

void CheckReleaseModeTest::lineVerdicts() {
  QFETCH(QByteArray, sfv);
  QFETCH(QStringList, results);
  QFETCH(QStringList, listed);
  QFETCH(QList<int>, counts);

  for (const char* name : {"cd1.r00", "abcdefghijklmnop.r00", "cbf43926.bin", "my song.mp3"}) {
    WriteFile(Path("rel/") + name, "123456789");
  }
  WriteFile(Path("rel/CD2.R00"), "1");
  WriteFile(Path("rel/empty.r00"), "");
  QVERIFY(QDir().mkpath(Path("rel/folder.r00")));
  // mkfifo fails when the path exists, so this line relies on each row having a fresh test folder.
  QCOMPARE(::mkfifo(QFile::encodeName(Path("rel/fifo.r00")).constData(), 0600), 0);

  RunWith(sfv + "\r\n");

  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(Log(),
           RunLines("set.sfv", results, Summary(counts[0], counts[1], counts[2], counts[3])));
  // The list pane's start text is gone after a run, and "---" closes the list even when nothing
  // was bad or missing.
  QCOMPARE(Listed(), listed + QStringList{"---"});

#ifdef SFVVERIFY_PATH
  // The console check tool reaches the same verdicts.
  QProcess verify;
  // The SFV's names are relative, so the tool runs inside the release folder and gets the bare
  // file name.
  verify.setWorkingDirectory(Path("rel"));
  verify.start(QStringLiteral(SFVVERIFY_PATH), {QStringLiteral("set.sfv")});
  QVERIFY(verify.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(verify.readAllStandardOutput());
  QCOMPARE(out.count(QStringLiteral("GOOD!")), counts[1]);
  // The tool prints BAD! for missing files too, so its count is compared with the sum of bad and
  // missing.
  QCOMPARE(out.count(QStringLiteral("BAD!")), counts[2] + counts[3]);
#endif
}

void CheckReleaseModeTest::paneTextsAfterRun_data() {
  QTest::addColumn<int>("pump_interval_ms");
  // With an interval of 0 no pump is held back for time. The other row waits an hour between
  // pumps, so its lines must reach the panes without the help of a timed pump.
  QTest::newRow("every pump runs") << 0;
  // Lines held back between pumps reach the panes all the same.
  QTest::newRow("pumps far apart") << 3600 * 1000;
}

void CheckReleaseModeTest::paneTextsAfterRun() {
  QFETCH(int, pump_interval_ms);
  // The window was built around a reference to the pump, so it has to go before the pump is
  // replaced. From here until the new lookup below, mode_ points at a destroyed object.
  form_.reset();
  pump_ = std::make_unique<MessagePump>(std::chrono::milliseconds(pump_interval_ms),
                                        std::chrono::milliseconds(pump_interval_ms));
  form_ = BuildDesk(zelvo::desk::DeskServices{*dialogs_, *web_, *pump_}).window;
  mode_ = form_->findChild<CheckReleaseMode*>();
  WriteFile(Path("rel/cd1.r00"), "123456789");
  WriteFile(Path("rel/cd1.r01"), QByteArray(100000, 'x'));
  // Four lines give three entries, one for each verdict; the line that starts with a semicolon
  // isn't counted.
  RunWith(
      CrLfLines({"; made by hand", "cd1.r00 CBF43926", "cd1.r01 0A1B2C3D", "cd1.r02 0A1B2C3D"}));

  const std::uint32_t crc = zelvo::FileCrc32(QFile::encodeName(Path("rel/cd1.r01")).toStdString());
  QCOMPARE(Log(),
           RunLines("set.sfv",
                    {"cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD",
                     QStringLiteral("cd1.r01 ... local CRC32 = 0x%1 ... failed -> file is BAD")
                         .arg(QString::asprintf("%08X", crc)),
                     "cd1.r02 ... local CRC32 = 00000000 ... not found ->   MiSSiNG"},
                    "[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]"));
  QCOMPARE(Listed(),
           (QStringList{"BAD    : cd1.r01 (filesize 100000)", "MISSING: cd1.r02", "---"}));
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
  QVERIFY(mode_->ChA_CheckNow->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
  // The last entry is a missing file, which doesn't set the bar back: 100 comes from cd1.r01, the
  // last file that was read.
  QCOMPARE(form_->Gauge2->progress(), 100);  // the last file's bar stays
  QVERIFY(dialogs_->shown.empty());
  QVERIFY(!OpenPaths().contains(Path("rel/set.sfv")));
}

void CheckReleaseModeTest::noEntryLines() {
  // Each line fails the rule for an entry: two contain a semicolon, and "short" and the empty line
  // have fewer than 9 characters. The run still completes and writes its summary and the closing
  // "---".
  RunWith(CrLfLines({"; Generated by hand", ";", "short", ""}));
  QCOMPARE(Log(), RunLines("set.sfv", {}, Summary(0, 0, 0, 0)));
  QCOMPARE(Listed(), QStringList{"---"});
}

void CheckReleaseModeTest::relativePathAndCurrentDirectory() {
  WriteFile(Path("rel/cd1.r00"), "123456789");
  WriteFile(Path("rel/set.sfv"), CrLfLines({"cd1.r00 CBF43926"}));
  // The path in the edit is relative to this folder. The run then changes into rel, so the path
  // must be resolved before that step and not again after it.
  QVERIFY(QDir::setCurrent(dir_->path()));
  mode_->ChA_SFV_FN_Edit->setText(QStringLiteral("rel/set.sfv"));
  mode_->ChA_CheckNow->click();

  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(SummaryOf(Log()), Summary(1, 1, 0, 0));
  // The SFV's folder stays the current directory after the run.
  QCOMPARE(QDir::currentPath(), QFileInfo(Path("rel")).canonicalFilePath());
}

void CheckReleaseModeTest::abortDuringLargeFile() {
  QByteArray big(64 * 1024 * 1024, '\0');
  // The first byte of each 4096-byte block is the block's number and repeats after 256 blocks (1
  // MiB), so the content isn't uniform and depends on the order of the blocks. The bytes are given
  // back before the run.
  for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  WriteFile(Path("rel/big.r00"), big);
  big.clear();
  WriteFile(Path("rel/small.r01"), "123456789");
  const std::uint32_t big_crc =
      zelvo::FileCrc32(QFile::encodeName(Path("rel/big.r00")).toStdString());
  auto* create = form_->findChild<CreateMode*>();
  QVERIFY(create != nullptr);

  // Clicks the button once the big file is being read, and looks at the window meanwhile.
  struct Seen {
    // The timer handler only records what it sees, and the checks follow after the run. A failing
    // QVERIFY inside the lambda would return from the lambda alone and let the run go on.
    bool clicked = false;
    bool caption_abort = false;
    bool create_disabled = false;
    bool idle_and_disabled_after_abort = false;
    QStringList log_after_second_click;
  } seen;
  QTimer poll;
  // A timer of 0 ms fires whenever events are handled, which during a run means in its pumps.
  poll.setInterval(0);
  connect(&poll, &QTimer::timeout, this, [&] {
    const int percent = form_->Gauge2->progress();
    // A bar strictly between 0 and 100 means that a large file is partly read; the 9-byte files
    // give no such moment to rely on. The clicked flag makes the rest happen once, although the
    // timer keeps firing.
    if (seen.clicked || percent <= 0 || percent >= 100) return;
    seen.clicked = true;
    seen.caption_abort = mode_->ChA_CheckNow->text() == QStringLiteral("Abort");
    seen.create_disabled = !create->CreateSFVnow->isEnabled();
    // This click is handled inside the pump of the run it aborts. It can only ask for the end: the
    // run goes on when this handler returns, so the button is disabled although its caption is the
    // idle one again.
    mode_->ChA_CheckNow->click();
    seen.idle_and_disabled_after_abort =
        mode_->ChA_CheckNow->text() == kIdle && !mode_->ChA_CheckNow->isEnabled();
    // Calls the handler directly, because click() does nothing on a disabled button and would not
    // show whether the handler itself refuses a second run.
    mode_->ChA_CheckNowClick();  // a new run must not start inside the aborted one
    seen.log_after_second_click = Log();
  });
  poll.start();
  // number() writes lower-case digits without leading zeros, and a CRC such as 00ab12cd would come
  // out as six digits; the filling brings it back to the eight that a match needs.
  RunWith(CrLfLines({"big.r00 " + QByteArray::number(big_crc, 16).rightJustified(8, '0'),
                     "small.r01 00000000", "gone.r02 00000000"}));
  poll.stop();

  QVERIFY(seen.clicked);
  QVERIFY(seen.caption_abort);
  QVERIFY(seen.create_disabled);
  QVERIFY(seen.idle_and_disabled_after_abort);
  QCOMPARE(seen.log_after_second_click.count(QStringLiteral("Processing SFV file set.sfv...")), 1);

  // The file whose check had begun is finished and counted; no later line is looked at.
  QCOMPARE(Log(),
           RunLines("set.sfv",
                    {QStringLiteral("big.r00 ... local CRC32 = 0x%1 ... match  -> file is GOOD")
                         .arg(QString::asprintf("%08X", big_crc))},
                    Summary(1, 1, 0, 0)));
  QCOMPARE(Listed(), QStringList{"---"});
  // The request stays set after the run has ended. The two entries behind the big file would have
  // been bad and missing, so a run that ignored it would end with 3 processed.
  QCOMPARE(form_->AbortRequested, 1);
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
  QVERIFY(mode_->ChA_CheckNow->isEnabled());  // back once the run has ended
  QVERIFY(create->CreateSFVnow->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
}

// Space on the focused button starts the run and, on the same button (now
// "Abort"), aborts it; the button is disabled until the run has ended, and
// then the focus comes back to it.
void CheckReleaseModeTest::keyboardStartsAndAborts() {
  QByteArray big(64 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  WriteFile(Path("rel/big.r00"), big);
  big.clear();
  WriteFile(Path("rel/set.sfv"), CrLfLines({"big.r00 00000000", "small.r01 00000000"}));
  mode_->ChA_SFV_FN_Edit->setText(Path("rel/set.sfv"));
  form_->show();
  // Qt gives keyboard focus only within the active window, so hasFocus() below would be false
  // before the window system has activated this one.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  mode_->ChA_CheckNow->setFocus();
  QVERIFY(mode_->ChA_CheckNow->hasFocus());

  bool aborted = false;
  bool focus_left_disabled_button = false;
  QTimer poll;
  poll.setInterval(0);
  connect(&poll, &QTimer::timeout, this, [&] {
    const int percent = form_->Gauge2->progress();
    if (aborted || percent <= 0 || percent >= 100) return;
    aborted = true;
    // The key goes to whatever has the focus, not to the button by name; that the run is aborted
    // thus also shows that the focus stayed on the button when its caption changed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Disabling a focused widget makes Qt move the focus on. The run has to give it back at its
    // end, which the last check of this test looks at.
    focus_left_disabled_button =
        !mode_->ChA_CheckNow->isEnabled() && !mode_->ChA_CheckNow->hasFocus();
  });
  poll.start();
  // The button is clicked when the key is released, inside this call, so the call returns after
  // the whole run and the timer can be stopped on the next line.
  QTest::keyClick(mode_->ChA_CheckNow, Qt::Key_Space);
  poll.stop();

  QVERIFY(aborted);
  QCOMPARE(form_->AbortRequested, 1);
  QVERIFY(focus_left_disabled_button);
  QVERIFY(mode_->ChA_CheckNow->isEnabled());
  QVERIFY(mode_->ChA_CheckNow->hasFocus());
}

// The Abort comes while a large file is shown and read, with the files
// behind it read ahead on the other threads: the shown file is finished and
// counted, and nothing of a file read ahead is shown or counted (a bad, a
// missing and a good one among them).
void CheckReleaseModeTest::abortWithReadsAhead() {
  WriteFile(Path("rel/first.r00"), "123456789");
  QByteArray big(64 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  WriteFile(Path("rel/big.r01"), big);
  big.clear();
  const std::uint32_t big_crc =
      zelvo::FileCrc32(QFile::encodeName(Path("rel/big.r01")).toStdString());
  QList<QByteArray> lines{"first.r00 CBF43926",
                          "big.r01 " + QByteArray::number(big_crc, 16).rightJustified(8, '0')};
  // Batches of files the other threads read while the big one is read.
  for (int i = 0; i < 300; ++i) {
    const QByteArray name = "ahead" + QByteArray::number(i).rightJustified(3, '0') + ".r02";
    WriteFile(Path("rel/" + QString::fromLatin1(name)), "123456789");
    // A third of the names get the right CRC, a third a wrong one and a third none. A name alone,
    // such as ahead002.r02, has 12 characters and is still an entry. If a single result of these
    // reached the panes or the counts, the exact comparisons below would fail.
    lines << name + (i % 3 == 0 ? " CBF43926" : i % 3 == 1 ? " 00000000" : "");
  }
  lines << "gone.r03 00000000";

  bool clicked = false;
  QStringList shown_at_click;
  QTimer poll;
  poll.setInterval(0);
  connect(&poll, &QTimer::timeout, this, [&] {
    const int percent = form_->Gauge2->progress();
    if (clicked || percent <= 0 || percent >= 100) return;
    clicked = true;
    // Copied before the click, because the log must show which file was current when the Abort
    // came. The check on its last line makes sure that it was the big one and not an earlier file.
    shown_at_click = Log();
    mode_->ChA_CheckNow->click();
  });
  poll.start();
  RunWith(CrLfLines(lines));
  poll.stop();

  QVERIFY(clicked);
  QCOMPARE(shown_at_click.last(), QStringLiteral("Processing big.r01..."));
  // Of 303 entries two are reported: the file finished before the Abort and the one shown while it
  // came.
  QCOMPARE(Log(),
           RunLines("set.sfv",
                    {QStringLiteral("first.r00 ... local CRC32 = 0xCBF43926 ... match  -> "
                                    "file is GOOD"),
                     QStringLiteral("big.r01 ... local CRC32 = 0x%1 ... match  -> file is GOOD")
                         .arg(QString::asprintf("%08X", big_crc))},
                    Summary(2, 2, 0, 0)));
  QCOMPARE(Listed(), QStringList{"---"});
  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(form_->Gauge2->progress(), 100);  // the shown file's
  QVERIFY(mode_->ChA_CheckNow->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
}

void CheckReleaseModeTest::abortDuringFirstPump() {
  WriteFile(Path("rel/cd1.r00"), "123456789");
  // Runs inside the run's first pump, after "Processing SFV file".
  QMetaObject::invokeMethod(mode_->ChA_CheckNow, &QPushButton::click, Qt::QueuedConnection);
  RunWith(CrLfLines({"cd1.r00 CBF43926", "cd1.r00 CBF43926"}));

  // The Abort is seen before the first entry, so neither line is checked. The run still ends in
  // the regular way, with a summary of zeros and the ready line.
  QCOMPARE(Log(), RunLines("set.sfv", {}, Summary(0, 0, 0, 0)));
  QCOMPARE(Listed(), QStringList{"---"});
  QCOMPARE(form_->Gauge2->progress(), 0);  // nothing was read
  QVERIFY(mode_->ChA_CheckNow->isEnabled());
}

// Counts the turns of event handling: an event that posts itself again each
// time it is handled (a posted event waits for the next turn).
class TurnCounter : public QObject {
 public:
  // The first event is posted at construction, so the counter is already turning when a run starts
  // and needs no event loop of its own.
  explicit TurnCounter(std::function<void(int)> on_turn) : on_turn_(std::move(on_turn)) { Post(); }
  // Lets the event still waiting pass without a call or a new post, which ends the chain. Call it
  // before anything the callback refers to goes away.
  void Stop() { stopped_ = true; }

 protected:
  // Events of other types go to the base class. The callback runs before the next event is posted,
  // so a callback that starts nested event handling isn't called again from within itself.
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (stopped_) return true;
    on_turn_(++turns_);
    Post();
    return true;
  }

 private:
  // The event queue takes ownership and deletes the event, so it has to come from new and must not
  // be kept.
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  std::function<void(int)> on_turn_;
  int turns_ = 0;
  bool stopped_ = false;
};

// A line without a line end that runs for megabytes: the window handles events
// while the reader skips it, so an Abort then is seen before that line and the
// entry after it are checked.
void CheckReleaseModeTest::abortWhileSkippingLongLine() {
  WriteFile(Path("rel/after.r00"), "123456789");
  int turns_in_run = 0;
  TurnCounter counter([&](int) {
    // Turns before the run and after the Abort aren't counted, since the caption differs then. The
    // count therefore stops at 20, and the click happens once.
    if (mode_->ChA_CheckNow->text() != QStringLiteral("Abort")) return;
    if (++turns_in_run == 20) mode_->ChA_CheckNow->click();
  });
  RunWith(QByteArray(16 * 1024 * 1024, 'x') + "\r\nafter.r00 CBF43926\r\n");
  counter.Stop();
  QVERIFY2(turns_in_run >= 20, qPrintable(QString::number(turns_in_run)));
  // Both lines are long enough to be entries, so zeros show that the Abort took effect while the
  // first one was still being skipped.
  QCOMPARE(SummaryOf(Log()), Summary(0, 0, 0, 0));
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
}

void CheckReleaseModeTest::peerSfvFilesAllGood_data() {
  QTest::addColumn<QString>("maker");
  QTest::newRow("sfvmake") << "sfvmake";
  QTest::newRow("cksfv") << "cksfv";
  QTest::newRow("rhash --sfv") << "rhash";
}

void CheckReleaseModeTest::peerSfvFilesAllGood() {
  QFETCH(QString, maker);
  const QStringList names = {"cd1.r00", "cd1.r01", "my song.mp3", "empty.dat"};
  WriteFile(Path("rel/cd1.r00"), QByteArray(200000, 'a'));
  WriteFile(Path("rel/cd1.r01"), "123456789");
  WriteFile(Path("rel/my song.mp3"), "ID3 tag and sound");
  WriteFile(Path("rel/empty.dat"), "");

  QString program;
  QStringList args;
  if (maker == QStringLiteral("sfvmake")) {
#ifdef SFVMAKE_PATH
    program = QStringLiteral(SFVMAKE_PATH);
#endif
    // QProcess starts no shell, so the pattern reaches the tool unexpanded and the tool finds the
    // files itself. Every name has a dot and matches. Without a path built in, the program stays
    // empty and the row is skipped.
    args = QStringList{"set.sfv", "*.*"};
  } else {
    // These makers get the names one by one and print the SFV to standard output, from where the
    // test writes it to the file. sfvmake writes set.sfv itself, and its output must not overwrite
    // that.
    program = Program(maker);
    args = (maker == QStringLiteral("rhash") ? QStringList{"--sfv"} : QStringList{}) + names;
  }
  if (program.isEmpty()) QSKIP("the SFV maker is not available here");
  QProcess make;
  make.setWorkingDirectory(Path("rel"));
  make.start(program, args);
  QVERIFY(make.waitForFinished(30000));
  QCOMPARE(make.exitCode(), 0);
  if (maker != QStringLiteral("sfvmake"))
    WriteFile(Path("rel/set.sfv"), make.readAllStandardOutput());

  mode_->ChA_SFV_FN_Edit->setText(Path("rel/set.sfv"));
  mode_->ChA_CheckNow->click();

  QVERIFY(dialogs_->shown.empty());
  const QStringList log = Log();
  QCOMPARE(log.filter(QStringLiteral("-> file is GOOD")).size(), names.size());
  // The filter above counts good lines; this also shows that no comment line the maker wrote was
  // taken for an entry, since the number processed is that of the files.
  QCOMPARE(SummaryOf(log), Summary(4, 4, 0, 0));
  QCOMPARE(Listed(), QStringList{"---"});
}

void CheckReleaseModeTest::lfSfvInReadOnlyFolder() {
  WriteFile(Path("ro/cd1.r00"), "123456789");
  WriteFile(Path("ro/my song.mp3"), "123456789");
  // The lines end in a bare LF, and the two CRCs differ in letter case. Both entries must be read
  // from the bytes as they are, because the folder and file rights set below leave no way to
  // rewrite the file or to put a new one beside it.
  const QByteArray lf_sfv = "; made on Linux\ncd1.r00 CBF43926\nmy song.mp3 cbf43926\n";
  WriteFile(Path("ro/set.sfv"), lf_sfv);
  const QByteArray folder = QFile::encodeName(Path("ro"));
  // QTemporaryDir creates its folder for the owner alone, so another user couldn't even reach the
  // release folder inside it.
  QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);  // for any user
  QCOMPARE(::chmod((folder + "/set.sfv").constData(), 0444), 0);
  QCOMPARE(::chmod(folder.constData(), 0555), 0);
  mode_->ChA_SFV_FN_Edit->setText(Path("ro/set.sfv"));
  {
    // The change of user lasts for this block. Only the check runs under it; the rights are set
    // before and restored after with the test's own.
    const AsUnprivilegedUser user;
    // Some users and file systems ignore the missing write right. The read-only case can't be set
    // up there, so the test is skipped and doesn't pass for the wrong reason.
    if (::access(folder.constData(), W_OK) == 0) QSKIP("the folder cannot be made read-only");
    mode_->ChA_CheckNow->click();
  }
  // The files inside can be deleted only when the folder is writable again, which the removal of
  // the test folder needs.
  QCOMPARE(::chmod(folder.constData(), 0755), 0);

  // front() of an empty list is undefined, and the message may be put together even when the check
  // holds, so it asks for emptiness again.
  QVERIFY2(dialogs_->shown.empty(),
           qPrintable(dialogs_->shown.empty() ? QString() : dialogs_->shown.front().text));
  QFile sfv(Path("ro/set.sfv"));
  QVERIFY(sfv.open(QIODevice::ReadOnly));
  QCOMPARE(sfv.readAll(), lf_sfv);  // left as it was
  QCOMPARE(Log(), RunLines("set.sfv",
                           {"cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD",
                            "my song.mp3 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD"},
                           Summary(2, 2, 0, 0)));
}

// The table every reader shares: each row gets the verdict sfvverify gives.
void CheckReleaseModeTest::readerTable() {
  QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);  // for any user
  const std::string folder = QFile::encodeName(dir_->path()).toStdString();
  // All SFVs run in the same window one after another, so each run must also clear what the one
  // before left in the panes.
  for (const zelvo::testing::ReaderSfv& sfv : zelvo::testing::MakeReaderTable(folder)) {
    const QByteArray sfv_path = QByteArray::fromStdString(folder + "/" + sfv.path);
    const QByteArray before = ReadAll(QFile::decodeName(sfv_path));
    mode_->ChA_SFV_FN_Edit->setText(QFile::decodeName(sfv_path));
    {
      // Empty for most folders, so the run keeps the test's own user. When set, it ends with the
      // block, before the files are read again for the comparison.
      std::optional<AsUnprivilegedUser> user;
      if (sfv.read_only_folder) user.emplace();
      if (::access(sfv_path.constData(), R_OK) != 0) QSKIP("the test folder is out of reach");
      mode_->ChA_CheckNow->click();
    }
    QVERIFY2(dialogs_->shown.empty(),
             qPrintable(dialogs_->shown.empty() ? QString() : dialogs_->shown.front().text));
    // The verdicts of a run become one letter per entry in the order shown, so rows that are good,
    // bad, good must give "GBG". M never occurs in the expected text: a name that was cut wrongly
    // and not found fails even where the row is bad.
    QString expected, verdicts;
    for (const zelvo::testing::ReaderRow& row : sfv.rows) expected += row.good ? u'G' : u'B';
    for (const QString& line : Log()) {
      if (line.endsWith(QStringLiteral("-> file is GOOD"))) verdicts += u'G';
      if (line.endsWith(QStringLiteral("-> file is BAD"))) verdicts += u'B';
      if (line.endsWith(QStringLiteral("MiSSiNG"))) verdicts += u'M';
    }
    QVERIFY2(verdicts == expected,
             qPrintable(QString::fromStdString(sfv.path) + QStringLiteral(": ") + verdicts +
                        QStringLiteral(" for ") + expected));
    // Just the read-only SFVs must keep their bytes here; the test makes no claim about the
    // others.
    if (sfv.read_only_folder) QCOMPARE(ReadAll(QFile::decodeName(sfv_path)), before);
  }
}

// A file given as the SFV that is no SFV text (a video, a volume) is checked
// as it stands and never rewritten, even with LF bytes in its first block.
void CheckReleaseModeTest::notSfvTextIsNeverRewritten() {
  WriteFile(Path("rel/cd1.r00"), "123456789");
  // The length is given because the bytes contain zeros, at which the constructor would otherwise
  // stop: 9 bytes up to the second LF, 16 for the entry and 1 for its LF make 26.
  QByteArray video("\x1A\x45\xDF\xA3\n\0\0\x01\ncd1.r00 CBF43926\n", 26);
  for (int i = 0; i < 5000; ++i) video += QByteArray("\0\n\x02\xFF\n", 5);
  RunWith(video);
  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(ReadAll(Path("rel/set.sfv")), video);
  // No temporary file may stay beside the SFV either, which would show a rewrite begun and
  // dropped.
  QVERIFY(!QFileInfo::exists(Path("rel/set.sfv.tmp")));
  QCOMPARE(SummaryOf(Log()), Summary(0, 0, 0, 0));  // a Ctrl-Z first: nothing listed

  // Without the leading Ctrl-Z the reading no longer ends at the first byte, so the entry between
  // the binary lines is found and checked. The file must again stay as it is.
  video.remove(0, 1);  // the lines are read as they stand
  RunWith(video);
  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(ReadAll(Path("rel/set.sfv")), video);
  QVERIFY(Log().contains("cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD"));
}

void CheckReleaseModeTest::unreadableListedFile() {
  // /proc/self/mem is a regular file whose first read fails (EIO): a file that
  // exists but cannot be read, even for root.
  if (!zelvo::IsExistingFile("/proc/self/mem")) QSKIP("no /proc/self/mem on this system");
  WriteFile(Path("rel/cd1.r00"), "123456789");
  // The link gives the failing file a name inside the release folder, so an ordinary entry can
  // list it.
  QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), Path("rel/mem.r01")));
  // The third entry is good and would add a line to the log; that it doesn't appear shows that the
  // run stops at the error and doesn't go on to the next file.
  RunWith(CrLfLines({"cd1.r00 CBF43926", "mem.r01 00000000", "cd1.r00 CBF43926"}));

  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown[0].kind, ShownBox::Error);
  QCOMPARE(dialogs_->shown[0].text, QStringLiteral("I/O error 5: Input/output error: ") +
                                        Path("rel/mem.r01") + QStringLiteral("."));
  // The run ends where the error came; what the panes show stays.
  QCOMPARE(Log(), (QStringList{"Processing SFV file set.sfv...", "",
                               "cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD",
                               "Processing mem.r01..."}));
  // The closing "---" is missing because the run didn't complete, and the start text had been
  // cleared when it began.
  QVERIFY(Listed().isEmpty());
  // An error must give back what the end of a run gives back: the caption, the button, the lock
  // and the open SFV. If one were left, the window could not start another check.
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
  QVERIFY(mode_->ChA_CheckNow->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
  QVERIFY(!OpenPaths().contains(Path("rel/set.sfv")));

  // The next click starts a new run.
  QVERIFY(QFile::remove(Path("rel/mem.r01")));
  mode_->ChA_CheckNow->click();
  QCOMPARE(SummaryOf(Log()), Summary(3, 2, 0, 1));
}

void CheckReleaseModeTest::startCheckFromOutside() {
  WriteFile(Path("rel/cd1.r00"), "123456789");
  WriteFile(Path("rel/set.sfv"), CrLfLines({"cd1.r00 CBF43926"}));
  // Leaves the check panel first, so that the visibility checks below show StartCheck switching
  // back to it.
  form_->cmdLabel1Click();
  mode_->StartCheck(QFile::encodeName(Path("rel/set.sfv")));

  // The window itself isn't shown in this test, so isVisible() would be false for every panel;
  // isVisibleTo() asks whether the panel would be seen if the window were.
  QVERIFY(form_->Check_All_Panel->isVisibleTo(form_.get()));
  QVERIFY(!form_->SFV_Create_Panel->isVisibleTo(form_.get()));
  QCOMPARE(mode_->ChA_SFV_FN_Edit->text(), Path("rel/set.sfv"));
  QCOMPARE(SummaryOf(Log()), Summary(1, 1, 0, 0));

  // Its errors reach the error box like a click's.
  QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), Path("rel/mem.r01")));
  WriteFile(Path("rel/set.sfv"), CrLfLines({"mem.r01 00000000"}));
  mode_->StartCheck(QFile::encodeName(Path("rel/set.sfv")));
  // The first run raised no error, so the total is 1. The caption below shows that the failed run
  // was also closed properly on this path.
  QCOMPARE(dialogs_->CountOf(ShownBox::Error), 1);
  QCOMPARE(mode_->ChA_CheckNow->text(), kIdle);
}

void CheckReleaseModeTest::heldLinesReachThePaneBeforeEvents() {
  StatusPane* pane = mode_->Status2b;
  const QStringList before = Listed();
  StatusPaneWriter writer(pane);
  QStringList seen_by_events;
  // Fires in the pump below and records the pane as events find it, which is what a repaint at
  // that moment would show.
  QTimer::singleShot(0, this, [&] { seen_by_events = StatusLines(pane); });
  // The callback refers to the local writer, so it has to be taken out again before the writer is
  // destroyed at the end of the test.
  pump_->SetBeforeEvents([&writer] { writer.Flush(); });

  writer.Add(QStringLiteral("Processing a..."));
  writer.ReplaceLast(QStringLiteral("a done"));  // replaced before any event: never shown
  writer.Add(QStringLiteral("Processing b..."));
  // The writer still holds both lines, so the pane is unchanged: adding alone doesn't touch it.
  QCOMPARE(Listed(), before);
  pump_->Pump();
  // The flush comes before the events, so the timer already sees both lines. They follow the
  // pane's earlier text instead of replacing it.
  QCOMPARE(seen_by_events, (before + QStringList{"a done", "Processing b..."}));
  // Nothing is held at this point, so the replacement must act on the last line in the pane and
  // not add a third one.
  writer.ReplaceLast(QStringLiteral("b done"));  // replaces a line already in the pane
  writer.Flush();
  pump_->SetBeforeEvents({});
  QCOMPARE(Listed(), (before + QStringList{"a done", "b done"}));
}

// Builds a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file and its generated code needs that
// definition before it.
QTEST_MAIN(CheckReleaseModeTest)
#include "test_check_release_mode.moc"
