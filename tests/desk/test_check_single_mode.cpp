// The single-file check driven through its handlers, with scripted dialogs:
// the controls, the lookup of a target in SFV lines, the adding rule, the
// texts of a run, targets that vanished or cannot be read, and one run at a time.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "mode_test_window.h"
#include "modes/check_single_mode.h"
#include "modes/check_single_rules.h"
#include "modes/create_mode.h"
#include "platform/web_opener.h"
#include "reader_table.h"
#include "scripted_dialogs.h"
#include "window/file_browser.h"
#include "window/glow.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/operation_lock.h"
#include "window/status_pane.h"
#include "zelvo/line_reader.h"

using zelvo::desk::AsksNotListedQuestion;
using zelvo::desk::BoxOwner;
using zelvo::desk::CheckSingleMode;
using zelvo::desk::CreateMode;
using zelvo::desk::MessagePump;
using zelvo::desk::OperationLock;
using zelvo::desk::StatusLines;
using zelvo::desk::StatusPane;
using zelvo::desk::TargetVerdict;
using zelvo::desk::Tmainform;
using zelvo::desk::WebOpener;
using zelvo::desk::testing::AsUnprivilegedUser;
using zelvo::desk::testing::ModeTestWindow;
using zelvo::desk::testing::ScriptedDialogs;
using zelvo::desk::testing::ShownBox;
using zelvo::desk::testing::WriteFile;

// Both types travel through the QVariant that addColumn and QFETCH use in lookup, so they must be
// declared as metatypes, at global scope and before that use.
Q_DECLARE_METATYPE(TargetVerdict)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

namespace {

// Compared letter by letter with the box that comes up when a file is added, so a change of
// wording in the mode has to be made here too.
const QString kNotListedQuestion =
    QStringLiteral("The file is probably not listed in the SFV at all. Add it anyway?");
const QString kHintCaption = QStringLiteral("Small hint! :)");

// Gives an empty array when the file cannot be opened, so a missing file fails a comparison with
// expected text instead of stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Only useful as a comparison of two counts, one before and one after a run: an equal count shows
// that the run closed the files it opened. The filter leaves out descriptors that point to
// directories.
int OpenDescriptors() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

// A double-click as the window system delivers it: press, release, double-click, release.
void DoubleClick(QWidget* widget, const QPoint& at) {
  QTest::mousePress(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Its CRC-32 is CBF43926 (the check value); that of "abc" is 352441C2.
const QByteArray kCheckBytes = "123456789";

}  // namespace

// QtTest runs each private slot as a test, takes the rows from the slot of the same name with
// _data, and calls init and cleanup around every row, so no row sees targets or dialogs of
// another. The window, the scripted dialogs and the temporary folder come from ModeTestWindow.
// QObject has to stay the first base, because moc requires it.
class CheckSingleModeTest : public QObject, private ModeTestWindow {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controlsStartInPlace_data();
  void controlsStartInPlace();
  void tabOrder();
  void glowReset_data();
  void glowReset();
  void sfvFromDialogMovesTheBrowser();

  void lookup_data();
  void lookup();

  void addingAsks_data();
  void addingAsks();
  void doubleClickOnTheFileList();
  void addWholeDirectoryAsksEachFile();
  void removeAndClear();

  void goodBadAndNotListed();
  void sameTargetTwice();
  void startHints_data();
  void startHints();
  void lineEndsRepairedOncePerRun();
  void vanishedTargets();
  void readerTable();
  void unreadableTargetEndsTheRun();
  void oneRunAtATime();

 private:
  // Opens `folder` in the browser and adds every file of it, answering Yes to every question.
  void AddFolder(const QString& folder);
  // The text of the status pane as a list of lines. The line end after the last line adds no empty
  // entry: the starting text "Status: Ready...\n" gives a list of one.
  QStringList Pane() const { return StatusLines(mode_->Status3); }

  // Found in the object tree of the form and not owned here. It is set anew by each init and must
  // not be used once cleanup has closed the window.
  CheckSingleMode* mode_ = nullptr;
};

void CheckSingleModeTest::init() {
  QVERIFY(OpenWindow(QStringLiteral("single")));
  form_->cmdLabel3Click();
  // findChild gives null when the form has no such mode; the check after it then fails init, and
  // QtTest does not run the test itself.
  mode_ = form_->findChild<CheckSingleMode*>();
  QVERIFY(mode_ != nullptr);
}

// QtTest calls this after a failed test as well, so a failure does not leave its window open for
// the next row.
void CheckSingleModeTest::cleanup() {
  CloseWindow();
}

// Goes through the same handler as the "Add whole directory" button. Boxes shown on the way stay
// recorded in dialogs_->shown, so a test that counts boxes later has to clear that list first if
// the folder holds files that are asked about.
void CheckSingleModeTest::AddFolder(const QString& folder) {
  mode_->browser().OpenFolder(folder);
  // One answer per file is the upper limit, as a file is asked about at most once. Volumes such as
  // .r00 use none, so for a folder of three volumes three answers are left over; they are dropped
  // below, or a later question would take them.
  for (int i = 0; i < mode_->browser().fileCount(); ++i) dialogs_->yes_no_answers.push_back(true);
  mode_->SingleAddAllClick();
  dialogs_->yes_no_answers.clear();
}

void CheckSingleModeTest::controlsStartInPlace_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");

  // A null string marks a control without a text to compare. It differs from the "" of
  // SingleSFVName, which is empty but not null, so that edit is still checked for being empty.
  const QString none;
  QTest::newRow("Image2") << "Image2" << QRect(2, 2, 185, 370) << none;
  QTest::newRow("Label1")
      << "Label1" << QRect(512, 122, 169, 31)
      << "Double-click on either list to add or remove a single file from the list...";
  QTest::newRow("SingleSFVFileSelect")
      << "SingleSFVFileSelect" << QRect(208, 24, 75, 22) << "SFV File...";
  QTest::newRow("SingleSFVName") << "SingleSFVName" << QRect(288, 24, 385, 21) << "";
  QTest::newRow("DriveComboBox2") << "DriveComboBox2" << QRect(208, 64, 145, 19) << none;
  QTest::newRow("DirectoryListBox2") << "DirectoryListBox2" << QRect(208, 88, 145, 97) << none;
  QTest::newRow("FileListBox2") << "FileListBox2" << QRect(360, 64, 145, 121) << none;
  QTest::newRow("ListBox2") << "ListBox2" << QRect(208, 192, 473, 65) << none;
  QTest::newRow("Status3") << "Status3" << QRect(208, 272, 473, 113) << "Status: Ready...\n";
  QTest::newRow("SingleAddAll") << "SingleAddAll" << QRect(512, 64, 169, 25)
                                << "Add whole directory";
  QTest::newRow("SingleClearList")
      << "SingleClearList" << QRect(512, 96, 169, 25) << "Clear target list";
  QTest::newRow("SingleCheckNow") << "SingleCheckNow" << QRect(512, 152, 169, 33) << "Check Now!";
}

void CheckSingleModeTest::controlsStartInPlace() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);

  auto* control = form_->Check_Single_Panel->findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  // geometry() is relative to the parent, so the expected rectangles only mean something if the
  // control sits directly on the panel.
  QCOMPARE(control->parentWidget(), form_->Check_Single_Panel);
  QCOMPARE(control->geometry(), geometry);
  // isHidden looks at the control's own flag and works while the window is not on screen;
  // isVisible would also need a shown window.
  QVERIFY(!control->isHidden());
  if (text.isNull()) {
    // Of the rows without a text only Image2 is a label. Its picture of 177 by 345 is smaller than
    // the control of 185 by 370, so the alignment decides where it lies.
    if (auto* picture = qobject_cast<QLabel*>(control)) {
      QCOMPARE(picture->pixmap().size(), QSize(177, 345));  // the hint card, centred
      QCOMPARE(picture->alignment(), Qt::AlignCenter);
    }
    return;
  }
  // The kind of control decides what else is checked besides the text. A kind without a branch
  // fails at the end, so a new row cannot pass with its text unchecked.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QCOMPARE(button->text(), text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QCOMPARE(edit->text(), text);
    QVERIFY(edit->hasFrame());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), text);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 192, 192));
  } else if (auto* pane = qobject_cast<StatusPane*>(control)) {
    QCOMPARE(pane->toPlainText(), text);
    QVERIFY(pane->isReadOnly());
  } else {
    QFAIL("a control with a text of an unexpected kind");
  }
}

void CheckSingleModeTest::tabOrder() {
  // The order Tab follows, which is not the order on the screen: SingleCheckNow comes before
  // SingleAddAll and SingleClearList although it lies below them.
  const QList<QWidget*> expected = {mode_->SingleSFVFileSelect,
                                    mode_->SingleSFVName,
                                    mode_->DriveComboBox2,
                                    mode_->DirectoryListBox2,
                                    mode_->FileListBox2,
                                    mode_->ListBox2,
                                    mode_->Status3,
                                    mode_->SingleCheckNow,
                                    mode_->SingleAddAll,
                                    mode_->SingleClearList};
  QList<QWidget*> seen;
  QWidget* widget = mode_->SingleSFVFileSelect;
  // The focus chain is a ring, so the walk ends when it is back at its start; the test has to come
  // after the step, since it would be false at once otherwise. Widgets not in the expected list,
  // such as inner parts of the controls or those of other panels, are passed over, so only the
  // relative order counts.
  do {
    if (expected.contains(widget) && !seen.contains(widget)) seen << widget;
    widget = widget->nextInFocusChain();
  } while (widget != mode_->SingleSFVFileSelect);
  QCOMPARE(seen, expected);
}

void CheckSingleModeTest::glowReset_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("resets");

  // These five put the glowing label back to white when the mouse moves over them, and the seven
  // below leave it alone. Together they are the twelve controls of controlsStartInPlace, so a
  // control added there needs a row here too.
  for (const char* name : {"Image2", "DirectoryListBox2", "FileListBox2", "ListBox2", "Status3"}) {
    QTest::newRow(name) << name << true;
  }
  for (const char* name : {"Label1", "SingleSFVFileSelect", "SingleSFVName", "DriveComboBox2",
                           "SingleAddAll", "SingleClearList", "SingleCheckNow"}) {
    QTest::newRow(name) << name << false;
  }
}

void CheckSingleModeTest::glowReset() {
  QFETCH(QString, name);
  QFETCH(bool, resets);
  // The event below is given a global position, which is only meaningful once the window has a
  // place on the screen.
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  auto* control = form_->Check_Single_Panel->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  // A scroll area receives its mouse events on its viewport, not on its frame; an event sent to
  // the list or pane itself would not take the way a real one does.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) control = area->viewport();

  // Lights the label first and checks that it took effect. If it were still white here, the rows
  // that expect a reset would pass without any handler having run.
  form_->cmdLabel1MouseMove(92, 16);
  QVERIFY(Tmainform::TextColorOf(form_->cmdLabel1) != zelvo::desk::kWhite);
  const QPoint at(2, 2);
  QMouseEvent move(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers before it returns, so the colour can be read on the next line without
  // waiting, and the real mouse pointer plays no part.
  QApplication::sendEvent(control, &move);
  // Compared with the flag in both directions: a control that should leave the glow alone fails if
  // it resets it.
  QCOMPARE(Tmainform::TextColorOf(form_->cmdLabel1) == zelvo::desk::kWhite, resets);
}

void CheckSingleModeTest::sfvFromDialogMovesTheBrowser() {
  WriteFile(Path("rel/set.sfv"), "");
  WriteFile(Path("rel/cd1.r00"), "x");
  // The first dialog picks a file, the second is cancelled, which an empty optional stands for.
  dialogs_->file_answers = {Path("rel/set.sfv"), std::nullopt};
  mode_->SingleSFVFileSelectClick();

  // The settings of the dialog just run; they are looked at before the second click opens another
  // one.
  const auto& settings = dialogs_->file_dialogs_run.back();
  QCOMPARE(settings.title, QStringLiteral("Select SFV File"));
  QCOMPARE(settings.initial_file, QStringLiteral("*.sfv"));
  QCOMPARE(settings.filter, Tmainform::OpenDialog3.filter);  // with the Checksum Files filter
  QVERIFY(settings.default_suffix.isEmpty());
  QVERIFY(!settings.save);
  QCOMPARE(mode_->SingleSFVName->text(), Path("rel/set.sfv"));
  QCOMPARE(mode_->browser().folder(), Path("rel"));
  // The folder holds two files, and cd1.r00 is listed before set.sfv, so index 0 shows that the
  // file list was filled from the new folder.
  QCOMPARE(mode_->browser().FilePath(0), Path("rel/cd1.r00"));

  // Cancelled: nothing changes.
  mode_->browser().OpenFolder(dir_->path());
  // The browser was moved back to the test folder before this, so a cancelled dialog that still
  // moved it to rel would be noticed.
  mode_->SingleSFVFileSelectClick();
  QCOMPARE(mode_->SingleSFVName->text(), Path("rel/set.sfv"));
  QCOMPARE(mode_->browser().folder(), dir_->path());
  QCOMPARE(Pane(), QStringList{"Status: Ready..."});
}

// Each row is the content of an SFV, the bare name of a target, its CRC and the verdict expected.
// An empty CRC stands for a target that is not there. A line must first name the target; only then
// does its CRC decide between good and bad.
void CheckSingleModeTest::lookup_data() {
  QTest::addColumn<QByteArray>("sfv");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<std::optional<std::uint32_t>>("crc");
  QTest::addColumn<TargetVerdict>("verdict");

  using V = TargetVerdict;
  // Has letters and a leading zero in its eight digits, so the rows also depend on letter case and
  // on the zero being written out.
  const std::optional<std::uint32_t> crc = 0x0A1B2C3Du;
  const QByteArray name = "cd1.r00";
  QTest::newRow("same case") << QByteArray("cd1.r00 0A1B2C3D\r\n") << name << crc << V::kGood;
  QTest::newRow("CRC in lower case")
      << QByteArray("cd1.r00 0a1b2c3d\r\n") << name << crc << V::kGood;
  QTest::newRow("name in another case")
      << QByteArray("CD1.R00 0A1B2C3D\r\n") << name << crc << V::kGood;
  QTest::newRow("other CRC") << QByteArray("cd1.r00 0A1B2C3E\r\n") << name << crc << V::kBad;
  QTest::newRow("no line end") << QByteArray("cd1.r00 0A1B2C3D") << name << crc << V::kGood;
  QTest::newRow("folder part with /")
      << QByteArray("sub/cd1.r00 0A1B2C3D\r\n") << name << crc << V::kGood;
  QTest::newRow("folder part with \\")
      << QByteArray("sub\\cd1.r00 0A1B2C3D\r\n") << name << crc << V::kGood;
  // The name must begin at the start of the line or after a path separator, and must end where the
  // blank before the CRC begins. In this row an "x" stands before it, in the next a "1" follows
  // it.
  QTest::newRow("longer name before")
      << QByteArray("xcd1.r00 0A1B2C3D\r\n") << name << crc << V::kNotListed;
  QTest::newRow("longer name after")
      << QByteArray("cd1.r001 0A1B2C3D\r\n") << name << crc << V::kNotListed;
  QTest::newRow("longer names do not decide")
      << QByteArray("xcd1.r00 11111111\r\ncd1.r001 22222222\r\ncd1.r00 0A1B2C3D\r\n") << name << crc
      << V::kGood;
  // A semicolon takes the whole line out, even behind a complete entry with the right CRC, so the
  // target counts as not listed rather than good.
  QTest::newRow("\";\" anywhere") << QByteArray("cd1.r00 0A1B2C3D ;\r\n") << name << crc
                                  << V::kNotListed;
  QTest::newRow("comment line") << QByteArray("; cd1.r00 0A1B2C3D\r\n") << name << crc
                                << V::kNotListed;
  QTest::newRow("comment skipped, entry decides")
      << QByteArray(";cd1.r00 11111111\r\ncd1.r00 0A1B2C3D\r\n") << name << crc << V::kGood;
  // The search stops at the first line that names the target. The right CRC on the second line
  // does not help here, and in the next row a wrong one there does no harm.
  QTest::newRow("first line decides, bad first")
      << QByteArray("cd1.r00 11111111\r\ncd1.r00 0A1B2C3D\r\n") << name << crc << V::kBad;
  QTest::newRow("first line decides, good first")
      << QByteArray("cd1.r00 0A1B2C3D\r\ncd1.r00 11111111\r\n") << name << crc << V::kGood;
  QTest::newRow("name with blanks") << QByteArray("01 my song.mp3 0A1B2C3D\r\n")
                                    << QByteArray("01 my song.mp3") << crc << V::kGood;
  // A blank does not start a name: "song.mp3" follows one in this line but is only the end of a
  // longer name.
  QTest::newRow("part of a name with blanks") << QByteArray("01 my song.mp3 0A1B2C3D\r\n")
                                              << QByteArray("song.mp3") << crc << V::kNotListed;
  // The CRC 0xABCDE is searched as 000ABCDE, with all eight digits. The rows up to "CRC 0" show
  // what that prevents: with the bare digits, ABCDE would be found in the name abcde.r00, and 0
  // would be found in 10000000.
  QTest::newRow("leading zeros searched in full")
      << QByteArray("cd1.r00 000ABCDE\r\n") << name << std::optional<std::uint32_t>(0xABCDEu)
      << V::kGood;
  QTest::newRow("leading zeros not dropped") << QByteArray("cd1.r00 ABCDE\r\n") << name
                                             << std::optional<std::uint32_t>(0xABCDEu) << V::kBad;
  QTest::newRow("short CRC in the name is no match")
      << QByteArray("abcde.r00 12345678\r\n") << QByteArray("abcde.r00")
      << std::optional<std::uint32_t>(0xABCDEu) << V::kBad;
  QTest::newRow("CRC 0 against a line with a 0")
      << QByteArray("cd1.r00 10000000\r\n") << name << std::optional<std::uint32_t>(0u) << V::kBad;
  QTest::newRow("CRC 0") << QByteArray("cd1.r00 00000000\r\n") << name
                         << std::optional<std::uint32_t>(0u) << V::kGood;
  // A target without a CRC cannot be good, whatever its line says. It is still looked up by name,
  // so a listed one is bad and one without a line is not listed.
  QTest::newRow("not there, listed with FFFFFFFF")
      << QByteArray("cd1.r00 FFFFFFFF\r\n") << name << std::optional<std::uint32_t>() << V::kBad;
  QTest::newRow("not there, not listed") << QByteArray("cd2.r00 FFFFFFFF\r\n") << name
                                         << std::optional<std::uint32_t>() << V::kNotListed;
  // An empty name would otherwise fit the start of any line, such as the one here that begins with
  // the blank before a matching CRC.
  QTest::newRow("empty name") << QByteArray("\r\n 0A1B2C3D\r\n") << QByteArray() << crc
                              << V::kNotListed;
  QTest::newRow("bare LF ends a line")
      << QByteArray("x 11111111\ncd1.r00 0A1B2C3D\r\n") << name << crc << V::kGood;
  // If a bare LF did not end the line, both entries would be one line, the CRC of x would be found
  // in it, and the target would wrongly come out as good.
  QTest::newRow("LF lines: the first that names the target decides")
      << QByteArray("cd1.r00 11111111\nx 0A1B2C3D\n") << name << crc << V::kBad;
  // The literal is split after \x1a because "c" and "d" are hex digits: written in one piece, the
  // escape would swallow the start of the file name.
  QTest::newRow("byte 0x1A ends the file") << QByteArray(
                                                  "x 11111111\r\n\x1a"
                                                  "cd1.r00 0A1B2C3D\r\n")
                                           << name << crc << V::kNotListed;

  // A line is kept whole up to 64 KiB, as sfvverify keeps it.
  const auto long_line = [](int name_length) {
    // Without its line end the line has name_length + 9 bytes: the name, a blank and eight digits
    // of CRC.
    return QByteArray(name_length, 'n') + " 0A1B2C3D\r\n";
  };
  // 242 + 9 = 251, so the last digit of the CRC is character 251.
  QTest::newRow("CRC beyond character 250")
      << long_line(242) << QByteArray(242, 'n') << crc << V::kGood;
  QTest::newRow("name of 255 bytes") << long_line(255) << QByteArray(255, 'n') << crc << V::kGood;
  // 65527 + 9 = 65536: the line just fits into 64 KiB, and the CRC is kept whole.
  QTest::newRow("CRC ends at byte 65536")
      << long_line(65527) << QByteArray(65527, 'n') << crc << V::kGood;
  // 65528 + 9 = 65537: the last digit is cut off. The name is still there in full, so the verdict
  // is bad and not "not listed".
  QTest::newRow("CRC beyond byte 65536")
      << long_line(65528) << QByteArray(65528, 'n') << crc << V::kBad;
}

void CheckSingleModeTest::lookup() {
  QFETCH(QByteArray, sfv);
  QFETCH(QByteArray, name);
  QFETCH(std::optional<std::uint32_t>, crc);
  QFETCH(TargetVerdict, verdict);

  // The source is given a view of the bytes in sfv with their exact length, so the array has to
  // live until the lookup is done.
  zelvo::MemoryByteSource source(std::string_view(sfv.constData(), sfv.size()));
  QCOMPARE(zelvo::desk::LookUpTarget(source, name.toStdString(), crc), verdict);
}

void CheckSingleModeTest::addingAsks_data() {
  QTest::addColumn<QString>("file");  // relative to the test folder
  QTest::addColumn<QList<bool>>("answers");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("added");

  // Rows with no answers expect no question. The rows with Yes and No use the same file, so the
  // answer alone decides whether it is added.
  QTest::newRow("rar") << "rel/cd1.rar" << QList<bool>{} << false << true;
  QTest::newRow("rar volume") << "rel/cd1.r00" << QList<bool>{} << false << true;
  QTest::newRow("numbered volume") << "rel/cd1.001" << QList<bool>{} << false << true;
  QTest::newRow("mp3") << "rel/song.mp3" << QList<bool>{} << false << true;
  QTest::newRow("upper-case .R") << "rel/CD1.R00" << QList<bool>{} << false << true;
  QTest::newRow("text file, Yes") << "rel/notes.txt" << QList<bool>{true} << true << true;
  QTest::newRow("text file, No") << "rel/notes.txt" << QList<bool>{false} << true << false;
  // The rule looks at the whole path and not only at the file name: notes.txt is asked about in
  // rel, but the ".0" of the folder set.01 lets it in without a question.
  QTest::newRow(".0 in the folder") << "set.01/notes.txt" << QList<bool>{} << false << true;
  QTest::newRow(".m in the folder") << "set.mp3s/notes.txt" << QList<bool>{} << false << true;
}

void CheckSingleModeTest::addingAsks() {
  QFETCH(QString, file);
  QFETCH(QList<bool>, answers);
  QFETCH(bool, asked);
  QFETCH(bool, added);

  const QString path = Path(file);
  WriteFile(path, "x");
  mode_->browser().OpenFolder(QFileInfo(path).path());
  // The folder holds just the file written above, so index 0 is that file.
  mode_->browser().SelectFile(0);
  for (bool answer : answers) dialogs_->yes_no_answers.push_back(answer);
  mode_->FileListBox2DblClick();

  QCOMPARE(dialogs_->shown.size(), std::size_t{asked ? 1u : 0u});
  if (asked) {
    QCOMPARE(dialogs_->shown[0].kind, ShownBox::YesNo);
    QCOMPARE(dialogs_->shown[0].caption, QFileInfo(path).fileName());
    QCOMPARE(dialogs_->shown[0].text, kNotListedQuestion);
  }
  QCOMPARE(mode_->Targets(), added ? QStringList{path} : QStringList{});
}

// Through the real list: a double-click on a file adds it; one on the empty
// part below the files, with no file selected, asks with an empty caption.
void CheckSingleModeTest::doubleClickOnTheFileList() {
  WriteFile(Path("a.r00"), "x");
  WriteFile(Path("set.sfv"), "a.r00 00000000\r\n");
  mode_->browser().OpenFolder(dir_->path());
  // The rectangles of the items and the height of the list are only dependable once the window is
  // laid out and shown.
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QWidget* list = mode_->FileListBox2->viewport();
  const QRect first = mode_->FileListBox2->visualItemRect(mode_->FileListBox2->item(0));
  DoubleClick(list, first.center());
  QVERIFY(dialogs_->shown.empty());  // a volume: no question
  QCOMPARE(mode_->Targets(), QStringList{Path("a.r00")});

  // The first double-click left a.r00 selected. Without this the second one could add that file
  // again instead of meeting an empty selection.
  mode_->FileListBox2->clearSelection();
  // Four pixels above the lower edge. The check that follows makes sure that the two files do not
  // reach down that far, or the click would land on one of them.
  const QPoint below(first.center().x(), list->height() - 4);
  QVERIFY(!mode_->FileListBox2->indexAt(below).isValid());
  dialogs_->yes_no_answers = {true};
  DoubleClick(list, below);
  // The count covers both double-clicks, and the first asked nothing.
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown[0].caption, QString());
  QCOMPARE(dialogs_->shown[0].text, kNotListedQuestion);
  QCOMPARE(mode_->Targets(), (QStringList{Path("a.r00"), QString()}));

  // The empty entry has no name, so no line lists it.
  mode_->SingleSFVName->setText(Path("set.sfv"));
  // The CRC of "x" is not 00000000, so a.r00 is bad. The empty entry is counted as well: two
  // tested, none good, two bad or not listed.
  mode_->SingleCheckNowClick();
  QCOMPARE(Pane(), (QStringList{"BAD       : a.r00", "NOT LISTED: ", "",
                                "[ 2 files tested ] - [ 0 good ] - [ 2 bad/not listed ]"}));
}

void CheckSingleModeTest::addWholeDirectoryAsksEachFile() {
  for (const char* name : {"a.txt", "b.r00", "c.txt", "d.txt"}) WriteFile(Path(name), "x");
  mode_->browser().OpenFolder(dir_->path());
  // Answers are taken in the order of the questions. b.r00 is a volume and uses none, so the No
  // belongs to c.txt.
  dialogs_->yes_no_answers = {true, false, true};  // a.txt, c.txt, d.txt
  mode_->SingleAddAllClick();
  QStringList captions;
  for (const ShownBox& box : dialogs_->shown) captions << box.caption;
  QCOMPARE(captions, (QStringList{"a.txt", "c.txt", "d.txt"}));
  QCOMPARE(mode_->Targets(), (QStringList{Path("a.txt"), Path("b.r00"), Path("d.txt")}));
  QCOMPARE(mode_->FileListBox2->currentRow(), 3);  // each file was selected in turn
}

void CheckSingleModeTest::removeAndClear() {
  for (const char* name : {"c.r00", "a.r01", "b.r02"}) WriteFile(Path("one/" + QString(name)), "x");
  WriteFile(Path("two/a.r03"), "x");
  // The folder "two" is added first on purpose: a sorted target list would put "one" before it.
  AddFolder(Path("two"));
  AddFolder(Path("one"));
  // Kept in the order of adding, not sorted.
  QCOMPARE(mode_->Targets(), (QStringList{Path("two/a.r03"), Path("one/a.r01"), Path("one/b.r02"),
                                          Path("one/c.r00")}));
  // clearSelection leaves the current row as it is, so this also shows that a current row without
  // a selection removes nothing.
  mode_->ListBox2->clearSelection();
  mode_->ListBox2DblClick();  // nothing selected: nothing removed
  QCOMPARE(mode_->Targets().size(), 4);
  // Row 1 is one/a.r01. The three that remain keep their order.
  mode_->ListBox2->setCurrentRow(1);
  mode_->ListBox2DblClick();
  QCOMPARE(mode_->Targets(),
           (QStringList{Path("two/a.r03"), Path("one/b.r02"), Path("one/c.r00")}));
  mode_->SingleClearListClick();
  QVERIFY(mode_->Targets().isEmpty());
  QVERIFY(dialogs_->shown.empty());  // neither asks anything
}

void CheckSingleModeTest::goodBadAndNotListed() {
  WriteFile(Path("rel/cd1.r00"), kCheckBytes);
  WriteFile(Path("rel/cd1.r01"), "damaged");
  WriteFile(Path("rel/cd1.r02"), "extra");
  WriteFile(Path("rel/set.sfv"), "; made by hand\r\ncd1.r00 CBF43926\r\ncd1.r01 CBF43926\r\n");
  // This adds set.sfv too, since it lies in the same folder. It is the last of four files, so it
  // is row 3 and is taken out again below.
  AddFolder(Path("rel"));
  mode_->ListBox2->setCurrentRow(3);
  mode_->ListBox2DblClick();  // set.sfv
  QCOMPARE(mode_->Targets(),
           (QStringList{Path("rel/cd1.r00"), Path("rel/cd1.r01"), Path("rel/cd1.r02")}));
  mode_->SingleSFVName->setText(Path("rel/set.sfv"));
  // Adding set.sfv asked a question; it is dropped here so that the empty list after the run
  // speaks of the run alone.
  dialogs_->shown.clear();

  mode_->SingleCheckNow->click();  // through the handler guard, as a click runs it

  // cd1.r01 is listed with the CRC of the check bytes but holds other ones, so it is bad; cd1.r02
  // has no line. Both go into the second count: 1 + 2 = 3 files tested.
  QCOMPARE(Pane(), (QStringList{"GOOD      : cd1.r00", "BAD       : cd1.r01", "NOT LISTED: cd1.r02",
                                "", "[ 3 files tested ] - [ 1 good ] - [ 2 bad/not listed ]"}));
  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(form_->Gauge3->progress(), 100);
  QVERIFY(mode_->SingleCheckNow->isEnabled());
  QVERIFY(mode_->ListBox2->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
  QCOMPARE(mode_->Targets().size(), 3);

  // A second run starts from an empty pane.
  mode_->SingleCheckNowClick();
  // Three verdicts, an empty line and the summary. A pane that was not cleared would hold ten
  // lines.
  QCOMPARE(Pane().size(), 5);
}

void CheckSingleModeTest::sameTargetTwice() {
  WriteFile(Path("cd1.r00"), kCheckBytes);
  // Name and CRC are both written in the other case than the file name and the usual digits, so
  // the run has to ignore case as the lookup does.
  WriteFile(Path("set.sfv"), "CD1.R00 cbf43926\r\n");
  mode_->browser().OpenFolder(dir_->path());
  mode_->browser().SelectFile(0);
  QCOMPARE(mode_->browser().SelectedPath(), Path("cd1.r00"));
  mode_->FileListBox2DblClick();
  // Adding the same file again is allowed. It is kept as a second entry, tested again and counted
  // again.
  mode_->FileListBox2DblClick();
  QCOMPARE(mode_->Targets(), (QStringList{Path("cd1.r00"), Path("cd1.r00")}));
  // A bare name is found in the current directory, which the browser set.
  mode_->SingleSFVName->setText(QStringLiteral("set.sfv"));
  mode_->SingleCheckNowClick();
  QCOMPARE(Pane(), (QStringList{"GOOD      : cd1.r00", "GOOD      : cd1.r00", "",
                                "[ 2 files tested ] - [ 2 good ] - [ 0 bad/not listed ]"}));
}

void CheckSingleModeTest::startHints_data() {
  QTest::addColumn<QString>("sfv");  // relative to the test folder; empty: the edit left empty
  QTest::addColumn<bool>("with_targets");
  QTest::addColumn<QString>("text");

  const QString no_sfv = QStringLiteral("Please specify a valid SFV file first!");
  QTest::newRow("empty SFV name") << "" << true << no_sfv;
  QTest::newRow("no such SFV") << "none.sfv" << true << no_sfv;
  // The name exists, but as a folder; an SFV has to be a file.
  QTest::newRow("SFV name is a folder") << "folder.sfv" << true << no_sfv;
  // With both missing only the SFV hint appears, so the SFV is checked before the targets.
  QTest::newRow("no SFV and no targets") << "none.sfv" << false << no_sfv;
  QTest::newRow("no targets") << "set.sfv" << false
                              << "Please select at least one file to process!";
}

void CheckSingleModeTest::startHints() {
  QFETCH(QString, sfv);
  QFETCH(bool, with_targets);
  QFETCH(QString, text);

  WriteFile(Path("rel/a.r00"), "x");
  // Ends in a bare LF, which a run would turn into CR LF. That makes the comparison at the end
  // show whether a run had begun.
  const QByteArray lf_sfv = "a.r00 00000000\n";
  WriteFile(Path("set.sfv"), lf_sfv);
  QVERIFY(QDir().mkpath(Path("folder.sfv")));
  if (with_targets) AddFolder(Path("rel"));
  // The empty name goes in as it is; sent through Path it would become a path and no longer test
  // an empty edit.
  mode_->SingleSFVName->setText(sfv.isEmpty() ? sfv : Path(sfv));
  mode_->SingleCheckNowClick();

  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown[0].caption, kHintCaption);
  QCOMPARE(dialogs_->shown[0].text, text);
  QCOMPARE(dialogs_->shown[0].owner, BoxOwner::FreeStanding);
  QCOMPARE(Pane(), QStringList{"Status: Ready..."});
  QCOMPARE(ReadAll(Path("set.sfv")), lf_sfv);  // not repaired: no run began
}

void CheckSingleModeTest::lineEndsRepairedOncePerRun() {
  WriteFile(Path("cd1.r00"), kCheckBytes);
  WriteFile(Path("cd1.r01"), "abc");
  WriteFile(Path("set.sfv"), "; made on Linux\ncd1.r00 CBF43926\ncd1.r01 352441C2\n");
  AddFolder(dir_->path());
  // The test folder holds three files, and set.sfv is the last of them.
  mode_->ListBox2->setCurrentRow(2);
  mode_->ListBox2DblClick();  // set.sfv
  mode_->SingleSFVName->setText(Path("set.sfv"));
  mode_->SingleCheckNowClick();

  // The file on disk is rewritten with CR LF on every line, the comment included, and nothing else
  // in it changes.
  QCOMPARE(ReadAll(Path("set.sfv")),
           QByteArray("; made on Linux\r\ncd1.r00 CBF43926\r\ncd1.r01 352441C2\r\n"));
  QCOMPARE(Pane(), (QStringList{"GOOD      : cd1.r00", "GOOD      : cd1.r01", "",
                                "[ 2 files tested ] - [ 2 good ] - [ 0 bad/not listed ]"}));
  // The repair must not leave its temporary file beside the SFV.
  QVERIFY(!QFileInfo::exists(Path("set.sfv.tmp")));
}

void CheckSingleModeTest::vanishedTargets() {
  WriteFile(Path("rel/gone.r00"), kCheckBytes);
  WriteFile(Path("rel/gone.r01"), kCheckBytes);
  WriteFile(Path("rel/folder.r02"), kCheckBytes);
  WriteFile(Path("rel/good.r03"), kCheckBytes);
  // A missing file's CRC would be FFFFFFFF: a line that holds it must not make it good.
  WriteFile(Path("set.sfv"), "gone.r00 FFFFFFFF\r\nfolder.r02 FFFFFFFF\r\ngood.r03 CBF43926\r\n");
  // The files have to exist while they are added, since the browser lists what is there; they are
  // removed only afterwards, between adding and checking.
  AddFolder(Path("rel"));
  QVERIFY(QFile::remove(Path("rel/gone.r00")));
  QVERIFY(QFile::remove(Path("rel/gone.r01")));
  QVERIFY(QFile::remove(Path("rel/folder.r02")));
  // Now a folder has the path of the target: something exists there, but it is not a file with a
  // CRC, so it is treated like a missing one.
  QVERIFY(QDir().mkpath(Path("rel/folder.r02")));
  mode_->SingleSFVName->setText(Path("set.sfv"));
  mode_->SingleCheckNowClick();

  // gone.r00 and folder.r02 have a line and are bad, gone.r01 has none and is not listed. The run
  // goes on past them to good.r03, and no error box appears.
  QCOMPARE(Pane(), (QStringList{"BAD       : folder.r02", "BAD       : gone.r00",
                                "NOT LISTED: gone.r01", "GOOD      : good.r03", "",
                                "[ 4 files tested ] - [ 1 good ] - [ 3 bad/not listed ]"}));
  QVERIFY(dialogs_->shown.empty());
}

// The table every reader shares: each target gets the verdict sfvverify gives
// its line, found by its bytes whether or not they are UTF-8.
void CheckSingleModeTest::readerTable() {
  QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);  // for any user
  const std::string folder = QFile::encodeName(dir_->path()).toStdString();
  for (const zelvo::testing::ReaderSfv& sfv : zelvo::testing::MakeReaderTable(folder)) {
    // Starts each SFV of the table with an empty target list, so the verdicts in the pane belong
    // to its rows alone.
    mode_->SingleClearListClick();
    QString expected;
    for (const zelvo::testing::ReaderRow& row : sfv.rows) {
      // One letter per row, in the order the targets are added. The pane lists its verdicts in the
      // same order, so two short strings can be compared. The expected one holds no N, so a target
      // reported as not listed fails.
      expected += row.good ? u'G' : u'B';
      const QByteArray target = QByteArray::fromStdString(folder + "/" + row.target);
      // Folder and file are handled as raw bytes here, because a name that is not UTF-8 might not
      // survive the way through a QString.
      mode_->browser().OpenFsFolder(target.left(target.lastIndexOf('/')));
      int index = 0;
      while (index < mode_->browser().fileCount() && mode_->browser().FsFilePath(index) != target) {
        ++index;
      }
      // Without this check a target missing from the browser would leave the index one past the
      // last file.
      QVERIFY2(index < mode_->browser().fileCount(), qPrintable(QString::fromStdString(row.what)));
      mode_->browser().SelectFile(index);
      // Assigned and not appended, so an answer the previous row did not need is not carried over.
      dialogs_->yes_no_answers = {true};
      mode_->FileListBox2DblClick();
    }
    dialogs_->shown.clear();
    const QByteArray sfv_path = QByteArray::fromStdString(folder + "/" + sfv.path);
    const QByteArray before = ReadAll(QFile::decodeName(sfv_path));
    mode_->SingleSFVName->setText(QFile::decodeName(sfv_path));
    {
      // Root may write to a read-only folder, so the run is done as an ordinary user there. The
      // object lives only to the end of this block; the checks after it run as the user before.
      std::optional<AsUnprivilegedUser> user;
      if (sfv.read_only_folder) user.emplace();
      if (::access(sfv_path.constData(), R_OK) != 0) QSKIP("the test folder is out of reach");
      mode_->SingleCheckNowClick();
    }
    // The message may be evaluated even when the check passes, so front() must not be called on an
    // empty list.
    QVERIFY2(dialogs_->shown.empty(),
             qPrintable(dialogs_->shown.empty() ? QString() : dialogs_->shown.front().text));
    QString verdicts;
    for (const QString& line : Pane()) {
      if (line.startsWith(QStringLiteral("GOOD      : "))) verdicts += u'G';
      if (line.startsWith(QStringLiteral("BAD       : "))) verdicts += u'B';
      if (line.startsWith(QStringLiteral("NOT LISTED: "))) verdicts += u'N';
    }
    QVERIFY2(verdicts == expected,
             qPrintable(QString::fromStdString(sfv.path) + QStringLiteral(": ") + verdicts +
                        QStringLiteral(" for ") + expected));
    // In such a folder the SFV cannot be repaired on disk: the verdicts must be right all the
    // same, and its bytes unchanged.
    if (sfv.read_only_folder) QCOMPARE(ReadAll(QFile::decodeName(sfv_path)), before);
  }
}

void CheckSingleModeTest::unreadableTargetEndsTheRun() {
  // /proc/self/mem is a regular file whose first read fails (EIO): a file that
  // exists but cannot be read, even for root.
  if (!zelvo::IsExistingFile("/proc/self/mem")) QSKIP("no /proc/self/mem on this system");
  WriteFile(Path("cd1.r00"), kCheckBytes);
  // The SFV lists mem as well, so the run has no reason to pass over it before reading it.
  WriteFile(Path("set.sfv"), "cd1.r00 CBF43926\r\nmem 00000000\r\n");
  mode_->browser().OpenFolder(dir_->path());
  mode_->browser().SelectFile(0);
  mode_->FileListBox2DblClick();
  mode_->browser().OpenFolder(QStringLiteral("/proc/self"));
  int mem = -1;
  for (int i = 0; i < mode_->browser().fileCount(); ++i) {
    if (mode_->browser().FilePath(i).endsWith(QStringLiteral("/mem"))) mem = i;
  }
  QVERIFY(mem >= 0);
  mode_->browser().SelectFile(mem);
  dialogs_->yes_no_answers = {true, true};
  mode_->FileListBox2DblClick();
  mode_->browser().SelectFile(0);
  mode_->FileListBox2DblClick();  // never reached by the run
  QCOMPARE(mode_->Targets().size(), 3);
  mode_->SingleSFVName->setText(Path("set.sfv"));
  dialogs_->shown.clear();
  // Counted just before the run and compared after it, to show that ending on an error also closes
  // the SFV and the target.
  const int descriptors = OpenDescriptors();

  mode_->SingleCheckNow->click();

  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown[0].kind, ShownBox::Error);
  // 5 is EIO, the error that the first read gives. A file that exists but fails to read ends the
  // run, unlike one that has vanished, which only gets a bad verdict.
  QVERIFY2(dialogs_->shown[0].text.startsWith(QStringLiteral("I/O error 5: ")),
           qPrintable(dialogs_->shown[0].text));
  // What the pane showed stays; no summary.
  QCOMPARE(Pane(), (QStringList{"GOOD      : cd1.r00", "( Processing file mem )"}));
  QCOMPARE(OpenDescriptors(), descriptors);
  // The way out through an error has to undo the same things as a normal end: the controls are
  // enabled and the lock is free again.
  QVERIFY(mode_->SingleCheckNow->isEnabled());
  QVERIFY(mode_->ListBox2->isEnabled());
  QVERIFY(mode_->SingleAddAll->isEnabled());
  QVERIFY(!form_->operation_lock().busy());
}

void CheckSingleModeTest::oneRunAtATime() {
  WriteFile(Path("rel/cd1.r00"), kCheckBytes);
  WriteFile(Path("rel/cd1.r01"), kCheckBytes);
  WriteFile(Path("rel/set.sfv"), "cd1.r00 CBF43926\r\ncd1.r01 CBF43926\r\n");
  // A decoy with the same bare name. If the run opened set.sfv again after the browser moved to
  // "other", cd1.r00 would be bad and cd1.r01 not listed.
  WriteFile(Path("other/set.sfv"), "cd1.r00 00000000\r\n");
  AddFolder(Path("rel"));
  mode_->ListBox2->setCurrentRow(2);
  mode_->ListBox2DblClick();                                 // set.sfv
  mode_->SingleSFVName->setText(QStringLiteral("set.sfv"));  // in the current folder, rel
  auto* create = form_->findChild<CreateMode*>();
  QVERIFY(create != nullptr);
  OperationLock& lock = form_->operation_lock();

  // Looks at the window while the first target is shown as in progress, and
  // tries everything that would disturb the run.
  struct Seen {
    // What the timer sees is stored and checked after the run, because a failed QVERIFY inside the
    // lambda would leave only the lambda.
    bool looked = false;
    bool busy = false;
    bool start_disabled = false;
    bool list_disabled = false;
    bool create_disabled = false;
    QStringList lines_after_second_start;
  } seen;
  QTimer poll;
  // With an interval of 0 the timer fires each time the run lets events through, which gives it
  // the chance to catch the short state it waits for.
  poll.setInterval(0);
  connect(&poll, &QTimer::timeout, this, [&] {
    // Acts once, and only while the pane holds nothing but the progress line of the first target.
    // Setting looked right away keeps it from entering again if the calls below process events
    // themselves.
    if (seen.looked || Pane() != QStringList{"( Processing file cd1.r00 )"}) return;
    seen.looked = true;
    seen.busy = lock.busy();
    seen.start_disabled = !mode_->SingleCheckNow->isEnabled();
    seen.list_disabled = !mode_->ListBox2->isEnabled() && !mode_->FileListBox2->isEnabled() &&
                         !mode_->SingleAddAll->isEnabled() && !mode_->SingleClearList->isEnabled();
    seen.create_disabled = !create->CreateSFVnow->isEnabled();
    // Calls the handler directly, as click() does nothing on a disabled button; the refusal has to
    // come from the handler.
    mode_->SingleCheckNowClick();  // a second run must not start inside the first
    seen.lines_after_second_start = Pane();
    // Browsing moves the current directory; the run keeps reading the SFV it began with.
    mode_->browser().OpenFolder(Path("other"));
  });
  poll.start();
  // Returns only when the run is over; the timer does its work in between, from inside this call.
  mode_->SingleCheckNowClick();
  poll.stop();

  // If the timer never met the progress line, the other flags would be false for that reason
  // alone, so this is checked first.
  QVERIFY(seen.looked);
  QVERIFY(seen.busy);
  QVERIFY(seen.start_disabled);
  QVERIFY(seen.list_disabled);
  QVERIFY(seen.create_disabled);
  QCOMPARE(seen.lines_after_second_start, QStringList{"( Processing file cd1.r00 )"});
  QCOMPARE(Pane(), (QStringList{"GOOD      : cd1.r00", "GOOD      : cd1.r01", "",
                                "[ 2 files tested ] - [ 2 good ] - [ 0 bad/not listed ]"}));
  QVERIFY(!lock.busy());
  // The casts give the list one element type; the compiler cannot deduce it from pointers to
  // different classes.
  for (QWidget* control :
       {static_cast<QWidget*>(mode_->SingleCheckNow), static_cast<QWidget*>(mode_->ListBox2),
        static_cast<QWidget*>(mode_->FileListBox2), static_cast<QWidget*>(mode_->SingleAddAll),
        static_cast<QWidget*>(mode_->SingleClearList),
        static_cast<QWidget*>(create->CreateSFVnow)}) {
    QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
  }
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(CheckSingleModeTest)
#include "test_check_single_mode.moc"
