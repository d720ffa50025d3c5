// The start-up argument, the viewer dialog and its three outcomes, and the
// viewer's text (line ends, bytes that are not UTF-8, capacity, unreadable files).
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/console_reply.h"
#include "app/desk_builder.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "test_support.h"
#include "window/fonts.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/sfv_viewer.h"
#include "window/viewer_text.h"

using namespace zelvo::desk;
using zelvo::desk::testing::ScriptedDialogs;
using zelvo::desk::testing::ShownBox;

namespace {

// Satisfies the desk's need for an opener without starting a browser.
class NoWebOpener : public WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// How RunStartUp ends a viewer that came up: closing the window, clicking Button1 (Check) or
// clicking Button2 (Exit).
enum class Viewer { Close, Check, Exit };

// True when the file opened and took all the bytes. It is opened without text mode, so CR and LF
// reach the disk as given, which the line-end tests rely on.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test, so the substitutes are in place when init builds the first
  // window.
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void argument_data();
  void argument();
  void nameThatIsNotUtf8();
  void viewerOutcomes_data();
  void viewerOutcomes();
  void viewerLook();
  void viewerText_data();
  void viewerText();
  void longLines_data();
  void longLines();
  void tabLeavesMemo();
  void textBeyondCapacity();
  void unreadableFile();
  void registration();
  void registrationFailure();
  void unregistration_data();
  void unregistration();
  void consoleReply_data();
  void consoleReply();

 private:
  // Runs StartUpTimerTimer; while the viewer is up, records what it shows and
  // closes it the given way.
  void RunStartUp(const QStringList& arguments, Viewer close_with = Viewer::Close);
  // Takes the arguments as raw bytes, for names that a QString could not carry unchanged.
  void RunStartUpWithBytes(const QList<QByteArray>& arguments, Viewer close_with);

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<NoWebOpener> web_;
  std::unique_ptr<MessagePump> pump_;
  std::unique_ptr<Tmainform> form_;
  // Counts the calls of the registration function that init sets; registrationFailure replaces
  // that function, and the count then stays at 0.
  int registrations_ = 0;
  int unregistrations_ = 0;
  std::function<void()> register_file_type_;
  // The paths handed to check_release, decoded for comparison. No check is run.
  QStringList checks_;
  QList<QByteArray> fs_checks_;  // the same as their bytes
  // One entry for each viewer that was shown and closed, so the list tells both the caption and
  // whether a viewer came up at all.
  QStringList viewer_captions_;
  QString viewer_text_;
};

// Builds a fresh window and folder for each data row, since init runs before every row and cleanup
// after it.
void StartUpTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  dialogs_ = std::make_unique<ScriptedDialogs>();
  web_ = std::make_unique<NoWebOpener>();
  pump_ = std::make_unique<MessagePump>();
  form_ = BuildDesk(DeskServices{*dialogs_, *web_, *pump_}).window;
  form_->StartUpTimer->stop();  // each test runs the handler itself
  registrations_ = 0;
  unregistrations_ = 0;
  register_file_type_ = [this] { ++registrations_; };
  checks_.clear();
  fs_checks_.clear();
  viewer_captions_.clear();
  viewer_text_.clear();
}

// The window goes first because it was built on the pump, the opener and the dialogs. The members
// are released in the reverse of the order in which init made them.
void StartUpTest::cleanup() {
  form_.reset();
  pump_.reset();
  web_.reset();
  dialogs_.reset();
  dir_.reset();
}

// Encodes the arguments as file names, the form in which a command line delivers them.
void StartUpTest::RunStartUp(const QStringList& arguments, Viewer close_with) {
  QList<QByteArray> bytes;
  for (const QString& argument : arguments) bytes << QFile::encodeName(argument);
  RunStartUpWithBytes(bytes, close_with);
}

// Sets the start-up settings, lets a timer deal with the viewer, and runs the handler. An
// exception from the handler passes through to the caller, which then needs Guarded around this
// call.
void StartUpTest::RunStartUpWithBytes(const QList<QByteArray>& arguments, Viewer close_with) {
  StartUpSettings settings;
  settings.arguments = arguments;
  // Relative arguments are resolved against this folder, not against the process's current one.
  settings.start_directory = QFile::encodeName(dir_->path());
  // Looks up register_file_type_ when called, so a test may exchange it beforehand. If it throws,
  // no list is returned.
  settings.register_file_type = [this] {
    register_file_type_();
    return QStringList{};
  };
  settings.unregister_file_type = [this] { ++unregistrations_; };
  settings.check_release = [this](const QByteArray& sfv) {
    checks_ << QFile::decodeName(sfv);
    fs_checks_ << sfv;
  };
  form_->SetStartUp(settings);

  TForm2* viewer = form_->Form2;
  // The ticks come from the event loop that runs while the handler shows the viewer. As a local
  // object the timer also ends with an exception, so the lambda's references do not outlive this
  // call.
  QTimer closer;
  closer.setInterval(1);
  connect(&closer, &QTimer::timeout, viewer, [&] {
    // Ticks before the viewer is up, or after it has closed, do nothing.
    if (!viewer->isVisible()) return;
    viewer_captions_ << viewer->windowTitle();
    // Caption and text are taken before the viewer is closed, while they are what the user would
    // see.
    viewer_text_ = viewer->Memo1->Text();
    if (close_with == Viewer::Check) QTest::mouseClick(viewer->Button1, Qt::LeftButton);
    if (close_with == Viewer::Exit) QTest::mouseClick(viewer->Button2, Qt::LeftButton);
    if (close_with == Viewer::Close) viewer->close();
  });
  // Has to run before the handler starts: nothing else would close the viewer.
  closer.start();
  form_->StartUpTimerTimer();
  closer.stop();
  // Whichever way it was ended, the viewer must be gone when the handler returns.
  QVERIFY(!viewer->isVisible());
}

void StartUpTest::argument_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("registrations");
  QTest::addColumn<QString>("caption");  // the viewer's caption, empty when it is not shown

  // Files made in the start directory: "release.sfv", "reg", "with blanks.sfv", "folder/".
  QTest::newRow("none") << QStringList{} << 0 << QString();
  // The switch is matched whole and without regard to ASCII case, as the rows down to "/rÉg" show.
  QTest::newRow("/reg") << QStringList{"/reg"} << 1 << QString();
  QTest::newRow("/REG") << QStringList{"/REG"} << 1 << QString();
  QTest::newRow("/Reg") << QStringList{"/Reg"} << 1 << QString();
  // Here release.sfv exists, yet no viewer is expected: after the switch the rest of the arguments
  // is ignored.
  QTest::newRow("/reg then a file") << QStringList{"/reg", "release.sfv"} << 1 << QString();
  QTest::newRow("/register") << QStringList{"/register"} << 0 << QString();
  QTest::newRow("/reg with a non-ASCII capital")
      << QStringList{QString::fromUtf8("/rÉg")} << 0 << QString();
  QTest::newRow("reg, no such file") << QStringList{"REG"} << 0 << QString();
  // Without the slash it is a plain file name, and it opens because argument() creates such a
  // file.
  QTest::newRow("reg, a file of that name") << QStringList{"reg"} << 0 << "reg";
  QTest::newRow("missing path") << QStringList{"missing.sfv"} << 0 << QString();
  QTest::newRow("folder") << QStringList{"folder"} << 0 << QString();
  QTest::newRow("empty argument") << QStringList{""} << 0 << QString();
  // The first argument decides: the file is shown and the later switch registers nothing.
  QTest::newRow("file then /reg") << QStringList{"release.sfv", "/reg"} << 0 << "release.sfv";
  // The caption is the argument as typed, "./" included, not the resolved path.
  QTest::newRow("relative path") << QStringList{"./release.sfv"} << 0 << "./release.sfv";
  QTest::newRow("path with blanks, whole")
      << QStringList{"with blanks.sfv"} << 0 << "with blanks.sfv";
  QTest::newRow("absolute path") << QStringList{"<dir>/release.sfv"} << 0 << "<dir>/release.sfv";
  // Opening a FIFO for reading waits for a writer, so a handler that opened it would hang here. It
  // must be turned down for not being a regular file.
  QTest::newRow("FIFO") << QStringList{"pipe.sfv"} << 0 << QString();
}

void StartUpTest::argument() {
  QFETCH(QStringList, arguments);
  QFETCH(int, registrations);
  QFETCH(QString, caption);
  // Every row gets all the files, so a row without a viewer is down to its argument and not to a
  // file that was left out.
  for (const char* name : {"release.sfv", "reg", "with blanks.sfv"}) {
    QVERIFY(WriteBytes(dir_->filePath(name), "a.rar 352441C2\r\n"));
  }
  QVERIFY(QDir(dir_->path()).mkdir("folder"));
  // mkfifo returns 0 on success. Mode 0600 lets the owner read it, so permissions are not what
  // keeps the viewer away.
  QCOMPARE(::mkfifo(QFile::encodeName(dir_->filePath("pipe.sfv")).constData(), 0600), 0);
  // The rows are made before init creates the folder, so they write "<dir>" and the real path is
  // filled in here.
  arguments.replaceInStrings("<dir>", dir_->path());
  caption.replace("<dir>", dir_->path());

  // Started elsewhere: a relative path is taken from the start directory.
  const QString here = QDir::currentPath();
  // The current folder now differs from the start directory, so "release.sfv" would not be found
  // if it were resolved against the current one.
  QVERIFY(QDir::setCurrent(QDir::tempPath()));
  RunStartUp(arguments);
  // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
  // the later tests in the wrong folder.
  QDir::setCurrent(here);

  QCOMPARE(registrations_, registrations);
  QCOMPARE(viewer_captions_, caption.isEmpty() ? QStringList{} : QStringList{caption});
  // The viewer was closed without its check button, so no path may have been handed on.
  QVERIFY(checks_.isEmpty());
  if (registrations > 0) {
    QCOMPARE(dialogs_->shown.size(), std::size_t{1});
    const ShownBox& box = dialogs_->shown.front();
    QCOMPARE(box.kind, ShownBox::Info);
    QCOMPARE(box.caption, QStringLiteral("Windows Registry updated"));
    QCOMPARE(box.text, QStringLiteral("Zelvo has been associated with SFV files!"));
    QCOMPARE(box.owner, BoxOwner::FreeStanding);
  } else {
    QVERIFY(dialogs_->shown.empty());
  }
  // init stopped the timer, and the handler must not have started it again.
  QVERIFY(!form_->StartUpTimer->isActive());
}

void StartUpTest::nameThatIsNotUtf8() {
  // A Latin-1 name as a file manager passes it: byte 0xE9 is no UTF-8.
  const QByteArray path = QFile::encodeName(dir_->path()) + "/caf\xe9.sfv";
  // Written with fopen because the name has to reach the disk byte for byte. Decoded to a QString,
  // 0xE9 would become U+FFFD and the file would get another name.
  FILE* raw = std::fopen(path.constData(), "wb");
  QVERIFY(raw != nullptr);
  std::fputs("a.rar 352441C2\r\n", raw);
  std::fclose(raw);

  // The argument is relative, while the check below expects the full path with the same bytes: the
  // handler joins the start directory and the name without decoding them.
  RunStartUpWithBytes({"caf\xe9.sfv"}, Viewer::Check);
  QCOMPARE(viewer_captions_, QStringList{QStringLiteral("caf\ufffd.sfv")});
  QCOMPARE(viewer_text_, QStringLiteral("a.rar 352441C2"));
  // Compares bytes, as the decoded path in checks_ has already lost the 0xE9.
  QCOMPARE(fs_checks_, QList<QByteArray>{path});
  QVERIFY(dialogs_->shown.empty());
}

void StartUpTest::viewerOutcomes_data() {
  // The Viewer value travels as an int and is cast back in the test.
  QTest::addColumn<int>("close_with");
  QTest::addColumn<int>("flag");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("terminates");
  QTest::newRow("Perform SFV Check") << int(Viewer::Check) << 1 << true << false;
  QTest::newRow("Exit") << int(Viewer::Exit) << 0 << false << true;
  // Differs from Exit in one point: closing the window leaves the program running, so no
  // terminateRequested is expected.
  QTest::newRow("title-bar close") << int(Viewer::Close) << 0 << false << false;
}

void StartUpTest::viewerOutcomes() {
  QFETCH(int, close_with);
  QFETCH(int, flag);
  QFETCH(bool, checked);
  QFETCH(bool, terminates);
  // Not an SFV file: shown and handed to the check all the same.
  QVERIFY(WriteBytes(dir_->filePath("notes.txt"), "just text\n"));
  // Attached before the run, since the signal is sent while the handler is still inside the
  // viewer.
  QSignalSpy terminate(form_->Form2, &TForm2::terminateRequested);

  RunStartUp({"notes.txt"}, static_cast<Viewer>(close_with));

  QCOMPARE(viewer_captions_, QStringList{"notes.txt"});
  QCOMPARE(viewer_text_, QStringLiteral("just text"));
  QCOMPARE(form_->Form2->ViewerCheckRequested, flag);
  // The check gets the full path, though the argument and the caption are the bare name.
  QCOMPARE(checks_, checked ? QStringList{dir_->filePath("notes.txt")} : QStringList{});
  QCOMPARE(terminate.count(), terminates ? 1 : 0);
  QVERIFY(dialogs_->shown.empty());
  // Only the check entry switches modes; the viewer itself leaves the intro view.
  QVERIFY(form_->Check_All_Panel->isHidden());
}

void StartUpTest::viewerLook() {
  const TForm2& viewer = *form_->Form2;
  QVERIFY(viewer.isHidden());
  QCOMPARE(viewer.windowTitle(), QStringLiteral("[SFV Viewer]"));
  QCOMPARE(viewer.size(), QSize(681, 431));
  // Equal minimum and maximum sizes mean the user cannot resize the window, which the fixed
  // geometry below depends on.
  QCOMPARE(viewer.minimumSize(), viewer.maximumSize());
  const Qt::WindowFlags flags = viewer.windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  // The bracketed pair is tested as a whole: either hint alone makes the check fail.
  QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QCOMPARE(viewer.windowModality(), Qt::ApplicationModal);
  QCOMPARE(viewer.font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(viewer.font().pixelSize(), 11);

  const QPlainTextEdit& memo = *viewer.Memo1;
  QCOMPARE(memo.geometry(), QRect(0, 0, 681, 385));
  QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QVERIFY(!memo.isReadOnly());
  QCOMPARE(memo.frameShape(), QFrame::NoFrame);
  QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(memo.font().family(), QStringLiteral("Courier New"));
  QCOMPARE(memo.font().pixelSize(), 11);
  QCOMPARE(memo.palette().color(QPalette::Base), QColor(0, 0, 128));
  QCOMPARE(memo.palette().color(QPalette::Text), QColor(Qt::white));

  QCOMPARE(viewer.Button1->geometry(), QRect(0, 392, 361, 33));
  QCOMPARE(viewer.Button1->text(), QStringLiteral("Perform &SFV Check"));
  QCOMPARE(viewer.Button1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
  // The buttons overlap by one pixel: the first covers 0 to 360 and the second starts at 360. It
  // ends at 360 + 321 = 681, the viewer's width.
  QCOMPARE(viewer.Button2->geometry(), QRect(360, 392, 321, 33));
  QCOMPARE(viewer.Button2->text(), QStringLiteral("&Exit"));
  QCOMPARE(viewer.Button2->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
  // In a QDialog, Enter presses a default or auto-default button. With both off, Enter cannot
  // start the check or exit.
  for (const QPushButton* button : {viewer.Button1, viewer.Button2}) {
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }
  // Tab order: the memo first, then the two buttons.
  QList<const QWidget*> order;
  // The focus chain is a ring that may hold other widgets between these three, so those are passed
  // over. If a button were missing from it, the memo would come round again, the loop would still
  // end, and the comparison would fail.
  for (const QWidget* w = viewer.Memo1; order.size() < 3; w = w->nextInFocusChain()) {
    if (w == viewer.Memo1 || w == viewer.Button1 || w == viewer.Button2) order << w;
  }
  QCOMPARE(order, (QList<const QWidget*>{viewer.Memo1, viewer.Button1, viewer.Button2}));

  // No cancel button: Escape leaves the viewer up.
  form_->Form2->show();
  QTest::keyClick(form_->Form2, Qt::Key_Escape);
  QVERIFY(form_->Form2->isVisible());
  form_->Form2->hide();
}

void StartUpTest::viewerText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  // CR LF, LF and CR each end a line and come out as one LF, and a line end at the very end of the
  // file is dropped.
  QTest::newRow("CR LF") << QByteArray("a 1\r\nb 2\r\n") << "a 1\nb 2";
  QTest::newRow("lone LF") << QByteArray("a 1\nb 2\n") << "a 1\nb 2";
  QTest::newRow("lone CR") << QByteArray("a 1\rb 2\r") << "a 1\nb 2";
  // CR LF and then LF are two line ends, so one empty line stands between a and b. The two CRs do
  // the same between b and c.
  QTest::newRow("mixed, empty lines kept") << QByteArray("a\r\n\nb\r\rc") << "a\n\nb\n\nc";
  // Only CR followed by LF forms a pair; in the other order each counts by itself.
  QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "a\n\nb";
  QTest::newRow("no line end at the end") << QByteArray("a\r\nb") << "a\nb";
  QTest::newRow("empty") << QByteArray() << QString();
  QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.mp3 0\r\n") << QString::fromUtf8("café.mp3 0");
  // The encoding is chosen line by line. 0xE9 followed by a dot is not valid UTF-8, so the first
  // line is read as Windows-1252, while C3 A9 in the second stays a UTF-8 é and does not turn into
  // two characters.
  QTest::newRow("Windows-1252 line, UTF-8 line")
      << QByteArray("caf\xe9.mp3\r\n\xc3\xa9") << QString::fromUtf8("café.mp3\né");
  // In Latin-1 the bytes 0x80 to 0x9F are control characters, so this row tells the two code pages
  // apart.
  QTest::newRow("Windows-1252 0x80 to 0x9F")
      << QByteArray("\x80 \x85\x8a\x93\x94\x9c\x9f \xff\xa4") << QString::fromUtf8("€ …Š“”œŸ ÿ¤");
  // Each of these bytes becomes the character of the same number, 0x81 to U+0081, so none is
  // dropped or merged.
  QTest::newRow("bytes Windows-1252 leaves undefined kept one each")
      << QByteArray("\x81\x8d\x8f\x90\x9d") << QString::fromLatin1("\x81\x8d\x8f\x90\x9d");
}

void StartUpTest::viewerText() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  // Tests the conversion by itself first, then the whole way from the file through the handler to
  // the memo.
  QCOMPARE(ViewerText(bytes), text);
  // Shown in the memo as those lines.
  QVERIFY(WriteBytes(dir_->filePath("shown.sfv"), bytes));
  RunStartUp({"shown.sfv"});
  QCOMPARE(viewer_text_, text);
}

void StartUpTest::longLines_data() {
  QTest::addColumn<QString>("text");
  // Offers no line end or blank to break at, so the memo has to cut by length alone.
  QTest::newRow("300000 characters, no line end") << QString(300000, u'x');
  QTest::newRow("bare line ends around a long line")
      << QString(3, u'\n') + QString(20000, u'0') + QString(2, u'\n');
  QString words;
  while (words.size() < 50000) words += QStringLiteral("cd1.r%1 0A1B2C3D ").arg(words.size());
  QTest::newRow("long line of words, short lines") << "a 1\n" + words + "\nb 2";
  // One paragraph for each line would give 200000 of them. The test's bound allows 200000 / 20 =
  // 10000, plus a share for the text's size.
  QTest::newRow("200000 bare line ends") << QString(200000, u'\n');
  QString sfv;
  // Many short lines, to see that they are joined into shared paragraphs and come back as separate
  // lines.
  for (int i = 0; sfv.size() < 200000; ++i) sfv += QStringLiteral("cd1.r%1 0A1B2C3D\n").arg(i);
  QTest::newRow("SFV lines") << sfv;
  // A character outside the BMP wherever a piece may end.
  QString pairs;
  while (pairs.size() < 30000) pairs += QString::fromUtf8("\xf0\x9f\x98\x80") + u'z';
  // The text repeats in threes of UTF-16 units: high surrogate, low surrogate, z. A cut after n
  // units would split a pair whenever n leaves a remainder of 1 when divided by 3, so the cut has
  // to move.
  QTest::newRow("surrogate pairs") << pairs;
}

// A long line is laid out in pieces of whole rows: the rows look as one
// wrapped line's would, and what leaves the pane is the file's text.
void StartUpTest::longLines() {
  QFETCH(QString, text);
  QVERIFY(text.size() > 2);
  TForm2& viewer = *form_->Form2;
  viewer.show();
  // The pane has its real size once the window is exposed, and the piece length read below depends
  // on that width.
  QVERIFY(QTest::qWaitForWindowExposed(&viewer));
  viewer.ShowFile(QStringLiteral("long.sfv"), text);
  ViewerMemo& memo = *viewer.Memo1;
  QCOMPARE(memo.Text(), text);

  // A piece is 40 rows of the pane's width, so dividing by 40 gives the characters in a row. With
  // 90 columns, for example, a piece would be 3600 characters.
  const int piece = memo.PieceLength();
  const int columns = piece / 40;
  QVERIFY(columns > 10);
  int longest = 0;
  for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
    // A block's length counts its closing separator, hence the 1 taken off.
    longest = std::max(longest, block.length() - 1);
  }
  QVERIFY(longest <= piece);
  // Short lines share paragraphs: far fewer paragraphs than lines.
  QVERIFY(memo.document()->blockCount() <= text.count(u'\n') / 20 + text.size() / (piece / 2) + 2);
  // A piece of a line of one repeated character fills whole rows of the pane's width.
  if (QStringLiteral("x0").contains(text.at(text.size() / 2))) {
    // Finds a paragraph of exactly one piece. The last piece of a line may be shorter and would
    // not fill its rows.
    QTextBlock full = memo.document()->firstBlock();
    while (full.isValid() && full.length() - 1 != piece) full = full.next();
    QVERIFY(full.isValid());
    // Called for its effect: the plain-text layout lays out a block when asked for its rectangle,
    // and before that the block has no rows to count.
    memo.document()->documentLayout()->blockBoundingRect(full);
    const QTextLayout* layout = full.layout();
    QCOMPARE(layout->lineCount(), 40);
    // Each row is full, so the cut falls at a row's end and the next piece goes on as the wrapped
    // line would.
    for (int i = 0; i < layout->lineCount(); ++i) QCOMPARE(layout->lineAt(i).textLength(), columns);
  }

  // Select all and copy: the file's text; a character typed in the middle of
  // the longest line lands in that line.
  QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  // The copy must hold the file's own line ends, with no trace of the cuts between pieces or of
  // the separators inside paragraphs.
  QCOMPARE(QApplication::clipboard()->text(), text);
  const QTextBlock middle = memo.document()->findBlockByNumber(memo.document()->blockCount() / 2);
  int offset = middle.length() / 2;
  // Steps back when the caret would stand between the two halves of a surrogate pair.
  if (offset > 0 && middle.text().at(offset - 1).isHighSurrogate()) --offset;
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(middle.position() + offset);
  memo.setTextCursor(cursor);
  // The letter y occurs in none of the texts, so the first difference found below is the place
  // where it was typed.
  QTest::keyClick(&memo, Qt::Key_Y);
  const QString after = memo.Text();
  QCOMPARE(after.size(), text.size() + 1);
  // Ends at the first difference. Should that be the end of the text, after[at] is still valid,
  // because after is one character longer.
  qsizetype at = 0;
  while (at < text.size() && after[at] == text[at]) ++at;
  QCOMPARE(after[at], u'y');
  // With the typed letter taken out, the text must be the old one: typing may not disturb anything
  // else.
  QCOMPARE(QString(after).remove(at, 1), text);
  // On the line the caret was on: as many line ends before it as the pane showed.
  qsizetype line_ends_before = middle.text().left(offset).count(QChar::LineSeparator);
  // Counts the line ends the pane shows before the caret: the separators within each earlier
  // paragraph, and one between two paragraphs.
  for (QTextBlock b = memo.document()->firstBlock(); b != middle; b = b.next()) {
    line_ends_before += b.text().count(QChar::LineSeparator);
    // State 1 marks a paragraph that continues the line of the one before it. A line cut into
    // three pieces has two such boundaries, and neither counts as a line end.
    if (b.next().userState() != 1) ++line_ends_before;
  }
  QCOMPARE(after.left(at).count(u'\n'), line_ends_before);
  viewer.hide();
}

void StartUpTest::tabLeavesMemo() {
  TForm2& viewer = *form_->Form2;
  viewer.ShowFile(QStringLiteral("a.sfv"), QStringLiteral("a.rar 352441C2"));
  viewer.show();
  // Keyboard focus needs an active window, so the focus checks wait for it.
  QVERIFY(QTest::qWaitForWindowActive(&viewer));
  QTRY_VERIFY(viewer.Memo1->hasFocus());
  QTest::keyClick(viewer.Memo1, Qt::Key_Tab);
  QVERIFY(viewer.Button1->hasFocus());
  // Tab moved the focus and must not have been typed into the text.
  QCOMPARE(viewer.Memo1->Text(), QStringLiteral("a.rar 352441C2"));
  QTest::keyClick(viewer.Button1, Qt::Key_Tab);
  QVERIFY(viewer.Button2->hasFocus());
  viewer.hide();
}

void StartUpTest::textBeyondCapacity() {
  // Exactly the capacity is shown; one byte more is refused without a viewer.
  QByteArray lines;
  while (lines.size() < kMemoCapacityBytes) lines += "release.r00 0123ABCD\r\n";
  // The loop adds 22 bytes at a time and can overshoot by up to 21, so the surplus is cut off to
  // land exactly on the capacity.
  lines.truncate(kMemoCapacityBytes);
  QVERIFY(WriteBytes(dir_->filePath("full.sfv"), lines));
  QVERIFY(WriteBytes(dir_->filePath("over.sfv"), lines + "x"));

  RunStartUp({"full.sfv"});
  QCOMPARE(viewer_captions_, QStringList{"full.sfv"});
  QVERIFY(dialogs_->shown.empty());

  // The refusal is thrown out of RunStartUp, and Guarded turns it into the error box.
  // Viewer::Check would leave a path in checks_ if a viewer did come up.
  form_->Guarded([this] { RunStartUp({"over.sfv"}, Viewer::Check); });
  // Still the one caption from the first run, so the second file brought up no viewer.
  QCOMPARE(viewer_captions_, QStringList{"full.sfv"});
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown.front().kind, ShownBox::Error);
  QCOMPARE(dialogs_->shown.front().text, QStringLiteral("Text exceeds memo capacity."));
  QVERIFY(checks_.isEmpty());
}

void StartUpTest::unreadableFile() {
  const QString path = dir_->filePath("locked.sfv");
  QVERIFY(WriteBytes(path, "a.rar 352441C2\r\n"));
  // Leaves the owner write permission alone, so opening the file for reading is refused.
  QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
  // Gives 0 for the expected message, 2 for another one and 1 when nothing was thrown. Being a
  // plain number, the result can also come back through RunAs.
  auto expect_refusal = [&]() -> int {
    try {
      LoadViewerText(QFile::encodeName(path), QStringLiteral("locked.sfv"));
    } catch (const std::runtime_error& e) {
      // The message names the file by the display name passed in, not by its full path.
      return QString::fromUtf8(e.what()) == QStringLiteral("Cannot open file locked.sfv") ? 0 : 2;
    }
    return 1;
  };
  if (::geteuid() != 0) {
    QCOMPARE(expect_refusal(), 0);
    return;
  }
  // root reads every file: the reading runs as an unprivileged user.
  const auto nobody = zelvo::testing::UnprivilegedUser();
  // Without another user to switch to, root would read the file and the test could show nothing.
  if (!nobody) QSKIP("running as root without a user to switch to");
  // The temporary folder is open to its owner alone. Others get the right to pass through it, so
  // that the refusal comes from the file's own permissions and not from the folder's.
  QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeOther));
  // A folder further up may still bar the way, and a refusal for that reason would prove nothing,
  // so the test is skipped.
  if (!zelvo::testing::CanReach(*nobody, QFile::encodeName(dir_->path()).toStdString())) {
    QSKIP("the unprivileged user cannot reach the temporary folder");
  }
  QCOMPARE(zelvo::testing::RunAs(*nobody, expect_refusal), 0);
}

void StartUpTest::registration() {
  RunStartUp({"/reg"});
  QCOMPARE(registrations_, 1);
  QCOMPARE(dialogs_->CountOf(ShownBox::Info), 1);
}

void StartUpTest::registrationFailure() {
  // An error of the registration ends the handler: the error box, no confirmation.
  register_file_type_ = [] { throw std::runtime_error("Failed to create key .sfv"); };
  // The exception crosses RunStartUp, so Guarded has to be outside it to show the box. The single
  // box expected below proves that the confirmation did not follow.
  form_->Guarded([this] { RunStartUp({"/REG"}); });
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown.front().kind, ShownBox::Error);
  // The box adds a full stop that the exception's text does not have.
  QCOMPARE(dialogs_->shown.front().text, QStringLiteral("Failed to create key .sfv."));
}

void StartUpTest::unregistration_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("unregistrations");
  QTest::newRow("/unreg") << QStringList{"/unreg"} << 1;
  QTest::newRow("/UNREG") << QStringList{"/UNREG"} << 1;
  QTest::newRow("/UnReg then a file") << QStringList{"/UnReg", "release.sfv"} << 1;
  QTest::newRow("/unregister") << QStringList{"/unregister"} << 0;
  QTest::newRow("unreg without slash") << QStringList{"unreg"} << 0;
  // As with /reg, the switch counts in first place only. The file does not exist either, so
  // nothing is shown.
  QTest::newRow("file then /unreg") << QStringList{"missing.sfv", "/unreg"} << 0;
}

void StartUpTest::unregistration() {
  QFETCH(QStringList, arguments);
  QFETCH(int, unregistrations);
  RunStartUp(arguments);
  QCOMPARE(unregistrations_, unregistrations);
  // The two switches must not be mixed up, although "/unreg" contains "reg".
  QCOMPARE(registrations_, 0);
  if (unregistrations == 0) {
    QVERIFY(dialogs_->shown.empty());
    return;
  }
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  const ShownBox& box = dialogs_->shown.front();
  QCOMPARE(box.kind, ShownBox::Info);
  QCOMPARE(box.caption, QStringLiteral("Zelvo v1.2"));
  QCOMPARE(box.text, QStringLiteral("Zelvo is no longer the opener of SFV files."));
  QCOMPARE(box.owner, BoxOwner::FreeStanding);
}

void StartUpTest::consoleReply_data() {
  QTest::addColumn<QStringList>("arguments");  // after the program's name
  QTest::addColumn<QString>("starts");         // the reply's beginning; empty: none
  // A reply needs exactly one argument, spelled exactly so: the rows from "--help and more" on add
  // an argument, change the case or append a sign, and get none.
  QTest::newRow("--version") << QStringList{"--version"} << "Zelvo v1.2\n";
  QTest::newRow("--help") << QStringList{"--help"} << "Usage: sfvdesk [FILE | /reg | /unreg]\n";
  QTest::newRow("no argument") << QStringList{} << "";
  QTest::newRow("--help and more") << QStringList{"--help", "x.sfv"} << "";
  QTest::newRow("a file, then --version") << QStringList{"x.sfv", "--version"} << "";
  QTest::newRow("-h") << QStringList{"-h"} << "";
  QTest::newRow("--HELP") << QStringList{"--HELP"} << "";
  QTest::newRow("--help=") << QStringList{"--help="} << "";
  QTest::newRow("/reg") << QStringList{"/reg"} << "";
}

void StartUpTest::consoleReply() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, starts);
  // The program's name takes the first place, as in a real argv, and is included in the count
  // passed on.
  std::vector<QByteArray> bytes{"sfvdesk"};
  for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
  std::vector<const char*> argv;
  // The pointers lead into the byte arrays above, which therefore have to stay alive and unchanged
  // until the call is done.
  for (const QByteArray& argument : bytes) argv.push_back(argument.constData());
  const std::optional<std::string> reply = ConsoleReply(int(argv.size()), argv.data());
  // An empty beginning in the row means that no reply may come at all, not that one may begin with
  // anything.
  QCOMPARE(reply.has_value(), !starts.isEmpty());
  // Only the beginning is compared, so the rest of the help text can change freely. On failure the
  // whole reply is printed.
  if (reply) QVERIFY2(QString::fromStdString(*reply).startsWith(starts), reply->c_str());
}

// QTEST_MAIN creates the application object that widgets, clipboard and timers need before any
// test runs.
QTEST_MAIN(StartUpTest)
#include "test_startup.moc"
