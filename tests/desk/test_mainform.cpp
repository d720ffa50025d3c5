// The main window's frame: start-up view, layout, mode switching, hover glow
// and its reset, the banner, the start-up timer and the FileCrc32 hooks.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app/desk_builder.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/checksum_file_filter.h"
#include "window/fonts.h"
#include "window/glow.h"
#include "window/mainform.h"
#include "zelvo/crc32.h"

using namespace zelvo::desk;

// The dialog rows put this struct in a test column, and QTest stores columns as QVariant, which
// needs the metatype. The macro has to stand at global scope, before the first addColumn or QFETCH
// of the type.
Q_DECLARE_METATYPE(zelvo::desk::FileDialogSettings)

namespace {

// Stands in for the browser: a call to Open only appends to the list, so a test can tell no call
// from one call and check the address that was asked for.
class RecordingWebOpener : public WebOpener {
 public:
  QList<QUrl> opened;
  void Open(const QUrl& url) override { opened.append(url); }
};

// Records the order in which watched widgets are hidden and shown.
class VisibilityRecorder : public QObject {
 public:
  QStringList events;

 protected:
  // Qt sends Hide and Show only when a widget's visibility really changes, so hiding a hidden
  // panel leaves no entry. Returning false passes the event on, so that watching does not alter
  // the switch being watched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) events << "hide " + watched->objectName();
    if (event->type() == QEvent::Show) events << "show " + watched->objectName();
    return false;
  }
};

// Delivers one mouse event synchronously: the widget's handlers have run when this returns. `at`
// is in the widget's own coordinates.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  // Qt reports the buttons held after the event: a press counts its own button, a release or a
  // plain move has none left.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A hover move, with no button held. Qt hands such a move only to a widget with mouse tracking on,
// so a label without tracking would fail the glow tests.
void MoveMouse(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton);
}

// Press and release both at the centre, sent one after the other without the event queue.
// PostClick is the queued counterpart.
void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  const QPoint at = widget->rect().center();
  SendMouse(widget, QEvent::MouseButtonPress, at, button);
  SendMouse(widget, QEvent::MouseButtonRelease, at, button);
}

// A click that arrives through the event queue, as the user's would during a run.
void PostClick(QWidget* widget) {
  const QPoint at = widget->rect().center();
  const QPoint global = widget->mapToGlobal(at);
  // The queue owns a posted event and deletes it after delivery, so it must come from the heap; an
  // event on the stack, as in SendMouse, would be gone by then.
  QApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The click handler of command 1, 2 or 3; 0 runs none.
void RunCommand(Tmainform& form, int command) {
  if (command == 1) form.cmdLabel1Click();
  if (command == 2) form.cmdLabel2Click();
  if (command == 3) form.cmdLabel3Click();
}

// Makes a file of exactly `size` bytes and returns its path, or an empty string when it cannot be
// opened. The file is flushed and closed as `file` goes out of scope, so the caller can read it at
// once.
QString WriteFile(const QTemporaryDir& dir, const QString& name, qsizetype size) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray bytes(size, '\0');
  // The low byte of i * 7 + 3 varies the content: 3, 10, 17 and so on up to 255 at i = 36, then
  // 262 wraps to 6 at i = 37. The content is the same in each run.
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  file.write(bytes);
  return path;
}

}  // namespace

// QTest calls init() and cleanup() around each test function and each data row, so every case
// starts on a newly built window: no tint, shown panel or gauge value carries over from the case
// before.
class MainformTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, ahead of the first init(), so the windows are built with the font substitutes in
  // place; commandLook measures the label texts in that face.
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void startUpView();
  void windowFrame();
  void frameGeometry_data();
  void frameGeometry();
  void commandLook();
  void pictures();
  void fileDialogs_data();
  void fileDialogs();

  void checksumFilesFilter_data();
  void checksumFilesFilter();
  void modeSwitching_data();
  void modeSwitching();
  void switchHidesInOrderAndRaises_data();
  void switchHidesInOrderAndRaises();
  void onlyLeftClicksSwitch();
  void altDigitsSwitch();
  void switchWhileOperationPumps();

  void glowColor_data();
  void glowColor();
  void glowOnMouseMove_data();
  void glowOnMouseMove();
  void oneLabelTintedAtATime();
  void glowReset_data();
  void glowReset();
  void glowResetOnScrollAreaViewports_data();
  void glowResetOnScrollAreaViewports();

  void bannerClickOpensWebPage();
  void startUpTimerTicksOnce();
  void crcHooksDriveGaugeByTarget_data();
  void crcHooksDriveGaugeByTarget();
  void crcHooksPump();
  void oneLockPerWindow();

 private:
  Tmainform& form() { return *form_; }
  void TintLabel1();
  bool AllLabelsWhite() const;

  std::unique_ptr<testing::ScriptedDialogs> dialogs_;
  std::unique_ptr<RecordingWebOpener> web_;
  std::unique_ptr<MessagePump> pump_;
  // Declared after the services it is built on, so that implicit destruction, too, takes the
  // window down before them, in the order cleanup() uses.
  std::unique_ptr<Tmainform> form_;
};

// Builds the whole desk through BuildDesk, with a scripted dialog service and a recording web
// opener in place of the interactive ones, but with a real message pump.
void MainformTest::init() {
  dialogs_ = std::make_unique<testing::ScriptedDialogs>();
  web_ = std::make_unique<RecordingWebOpener>();
  pump_ = std::make_unique<MessagePump>();
  form_ = BuildDesk(DeskServices{*dialogs_, *web_, *pump_}).window;
  form_->show();
  // Waits until the window system has put the window on screen. If this fails, QTest skips the
  // test function for that case.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// The reverse of init(): the window goes first, while the services it was built on still exist.
void MainformTest::cleanup() {
  form_.reset();
  pump_.reset();
  web_.reset();
  dialogs_.reset();
}

// Gives the glow tests their starting point by calling the handler directly with label 1's centre.
// The check inside it returns only from this helper, so after a failure the calling test still
// runs on, though it is marked as failed.
void MainformTest::TintLabel1() {
  form().cmdLabel1MouseMove(92, 16);
  QCOMPARE(Tmainform::TextColorOf(form().cmdLabel1), 0xFFFF01u);
}

bool MainformTest::AllLabelsWhite() const {
  return Tmainform::TextColorOf(form_->cmdLabel1) == kWhite &&
         Tmainform::TextColorOf(form_->cmdLabel2) == kWhite &&
         Tmainform::TextColorOf(form_->cmdLabel3) == kWhite;
}

void MainformTest::startUpView() {
  QVERIFY(form().IntroPanel->isVisible());
  QVERIFY(form().CommandPanel->isVisible());
  // The mode panels are children of IntroPanel, and isVisible() is also false under a hidden
  // parent. As IntroPanel was just found visible, false here means that the panel itself is
  // hidden.
  QVERIFY(!form().SFV_Create_Panel->isVisible());
  QVERIFY(!form().Check_All_Panel->isVisible());
  QVERIFY(!form().Check_Single_Panel->isVisible());
  QVERIFY(form().IntroImage->isVisible());
  QVERIFY(form().IntroImage2->isVisible());
  QVERIFY(form().CorvaneBanner->isVisible());
  QVERIFY(AllLabelsWhite());
  QVERIFY(dialogs_->shown.empty());
}

void MainformTest::windowFrame() {
  QCOMPARE(form().windowTitle(), QStringLiteral("Zelvo v1.2"));
  QCOMPARE(form().size(), QSize(689, 435));
  // Equal minimum and maximum sizes keep the window from being resized, which lets the controls
  // have the fixed rectangles listed in frameGeometry_data.
  QCOMPARE(form().minimumSize(), QSize(689, 435));
  QCOMPARE(form().maximumSize(), QSize(689, 435));
  const Qt::WindowFlags flags = form().windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(form().palette().color(QPalette::Window), QColor(Qt::black));
  QVERIFY(form().autoFillBackground());
  QCOMPARE(form().font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form().font().pixelSize(), 11);
  // The 16 x 16 image at that size; the larger sizes it installs for docks and switchers.
  const QIcon icon = form().windowIcon();
  QCOMPARE(icon.availableSizes(),
           (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  // Both images are brought to one format first, since QImage treats images of different formats
  // as unequal even when their pixels look the same.
  QCOMPARE(icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32),
           QImage(":/art/icon.png").convertToFormat(QImage::Format_ARGB32));
  QCOMPARE(icon.pixmap(64).size(), QSize(64, 64));
  // Centred on the screen it starts on (the frame, where there is one, is placed there).
  const QPoint offset = form().geometry().center() - form().screen()->availableGeometry().center();
  const QRect frame = form().frameGeometry();
  // The tolerance is what the frame adds to the window. With no frame the two widths are equal,
  // the tolerance is 0 and the centres must agree exactly; a frame 4 pixels wide on each side
  // allows 8.
  QVERIFY(std::abs(offset.x()) <= frame.width() - form().width());
  QVERIFY(std::abs(offset.y()) <= frame.height() - form().height());
}

// Each row names a control, its direct parent and its rectangle in that parent's coordinates.
// QTest calls a _data function before init(), when form_ is still empty, so the rows of these
// tables must hold names, numbers or static values, and the test body looks up the widgets.
void MainformTest::frameGeometry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");

  QTest::newRow("IntroPanel") << "IntroPanel"
                              << "mainform" << QRect(0, 0, 689, 393);
  // 176 + 513 = 689 ends at the panel's right edge, while 2 + 393 = 395 runs two rows past its
  // height of 393 and is clipped there.
  QTest::newRow("IntroImage") << "IntroImage"
                              << "IntroPanel" << QRect(176, 2, 513, 393);
  QTest::newRow("IntroImage2") << "IntroImage2"
                               << "IntroPanel" << QRect(4, 4, 177, 393);
  // Lies wholly inside IntroImage2's rectangle, so it can be seen and clicked only while it is
  // stacked above that picture; pictures() checks the order.
  QTest::newRow("CorvaneBanner") << "CorvaneBanner"
                                 << "IntroPanel" << QRect(8, 344, 169, 33);
  QTest::newRow("SFV_Create_Panel") << "SFV_Create_Panel"
                                    << "IntroPanel" << QRect(0, 0, 689, 393);
  QTest::newRow("Check_All_Panel") << "Check_All_Panel"
                                   << "IntroPanel" << QRect(0, 0, 689, 393);
  QTest::newRow("Check_Single_Panel") << "Check_Single_Panel"
                                      << "IntroPanel" << QRect(0, 0, 689, 393);
  // 392 + 43 = 435 fills the window to its bottom. IntroPanel covers rows 0 to 392, so the two
  // share row 392 and their stacking order decides which one shows there.
  QTest::newRow("CommandPanel") << "CommandPanel"
                                << "mainform" << QRect(0, 392, 689, 43);
  QTest::newRow("cmdLabel1") << "cmdLabel1"
                             << "CommandPanel" << QRect(8, 8, 185, 33);
  QTest::newRow("cmdLabel2") << "cmdLabel2"
                             << "CommandPanel" << QRect(200, 8, 249, 33);
  QTest::newRow("cmdLabel3") << "cmdLabel3"
                             << "CommandPanel" << QRect(456, 8, 225, 33);
  QTest::newRow("Gauge1") << "Gauge1"
                          << "SFV_Create_Panel" << QRect(184, 256, 497, 25);
  QTest::newRow("Gauge2") << "Gauge2"
                          << "Check_All_Panel" << QRect(184, 72, 497, 25);
  QTest::newRow("Gauge3") << "Gauge3"
                          << "Check_Single_Panel" << QRect(208, 256, 473, 17);
}

void MainformTest::frameGeometry() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  auto* control = form().findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  // findChild searches the whole tree below the window, so the parent has to be checked on its
  // own; the rectangle means something only relative to it.
  QCOMPARE(control->parentWidget()->objectName(), parent);
  QCOMPARE(control->geometry(), geometry);
}

void MainformTest::commandLook() {
  const struct {
    QLabel* label;
    const char* text;
  } commands[] = {{form().cmdLabel1, "Create SFV File"},
                  {form().cmdLabel2, "Check Whole Release"},
                  {form().cmdLabel3, "Check Single File(s)"}};
  for (const auto& command : commands) {
    QLabel* label = command.label;
    QCOMPARE(label->text(), QString::fromLatin1(command.text));
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(label->font().pixelSize(), 24);
    // A child widget paints its palette's Window colour only with this flag on; without it the
    // black checked next would not be drawn.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    // With wrapping off the text stays on one line, so its width against the label's, measured
    // below, is what decides whether it fits.
    QVERIFY(!label->wordWrap());
    // The text fits its fixed label in the substitute face.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), command.text);
  }
  for (QWidget* panel : {form().IntroPanel, form().CommandPanel, form().SFV_Create_Panel,
                         form().Check_All_Panel, form().Check_Single_Panel}) {
    QVERIFY(panel->autoFillBackground());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::black));
  }
}

void MainformTest::pictures() {
  // The picture is smaller than its 513 x 393 label, and scaled contents stretch it to fill the
  // label.
  QCOMPARE(form().IntroImage->pixmap().size(), QSize(503, 377));
  QVERIFY(form().IntroImage->hasScaledContents());
  QCOMPARE(form().IntroImage->cursor().shape(), Qt::ArrowCursor);
  // Drawn at its own size, centred in a label of 177 x 393, which leaves a narrow margin around
  // it.
  QCOMPARE(form().IntroImage2->pixmap().size(), QSize(175, 390));
  QVERIFY(!form().IntroImage2->hasScaledContents());
  QCOMPARE(form().IntroImage2->alignment(), Qt::AlignCenter);
  // One pixel wider than its 169-pixel label and not scaled: aligned to the left and top, it loses
  // its last column rather than being squeezed.
  QCOMPARE(form().CorvaneBanner->pixmap().size(), QSize(170, 33));
  QVERIFY(!form().CorvaneBanner->hasScaledContents());
  QCOMPARE(form().CorvaneBanner->alignment(), Qt::AlignLeft | Qt::AlignTop);
  QCOMPARE(form().CorvaneBanner->cursor().shape(), Qt::PointingHandCursor);
  // The banner lies over the side picture, and the pictures below the mode panels.
  const QObjectList& stack = form().IntroPanel->children();
  // children() is in stacking order with the topmost widget last, so a higher index means lying
  // further up. Creating or raising a control at another point changes this order.
  QVERIFY(stack.indexOf(form().CorvaneBanner) > stack.indexOf(form().IntroImage2));
  QVERIFY(stack.indexOf(form().SFV_Create_Panel) > stack.indexOf(form().CorvaneBanner));
  // The strip lies over the last row of IntroPanel.
  QVERIFY(form().children().indexOf(form().CommandPanel) >
          form().children().indexOf(form().IntroPanel));
}

// The settings are static members of Tmainform, so the rows can name them without a window.
void MainformTest::fileDialogs_data() {
  QTest::addColumn<FileDialogSettings>("settings");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("initial");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<bool>("save");
  QTest::addColumn<bool>("mustExist");

  // The only save dialog of the four, and the only one that does not ask for an existing file.
  QTest::newRow("SaveDialog1") << Tmainform::SaveDialog1 << "SFV output filename"
                               << "SFV Files (*.sfv);;All Files (*)"
                               << ""
                               << "sfv" << true << false;
  QTest::newRow("OpenDialog1") << Tmainform::OpenDialog1 << "Select banner file"
                               << "NFO Files (*.nfo);;Text Files (*.txt);;All Files (*)"
                               << "*.nfo"
                               << "nfo" << false << true;
  // The middle entry comes from ChecksumFilesFilter(), so this row checks only where it stands in
  // the filter; which names it matches is left to the checksumFilesFilter test.
  QTest::newRow("OpenDialog2") << Tmainform::OpenDialog2 << "Select SFV File"
                               << "SFV Files (*.sfv);;" + ChecksumFilesFilter() + ";;All Files (*)"
                               << "*.sfv"
                               << "" << false << true;
  QTest::newRow("OpenDialog3") << Tmainform::OpenDialog3 << "Select SFV File"
                               << "SFV Files (*.sfv);;" + ChecksumFilesFilter() + ";;All Files (*)"
                               << "*.sfv"
                               << "" << false << true;
}

void MainformTest::fileDialogs() {
  QFETCH(FileDialogSettings, settings);
  QFETCH(QString, title);
  QFETCH(QString, filter);
  QFETCH(QString, initial);
  QFETCH(QString, suffix);
  QFETCH(bool, save);
  QFETCH(bool, mustExist);
  QCOMPARE(settings.title, title);
  QCOMPARE(settings.filter, filter);
  QCOMPARE(settings.initial_file, initial);
  QCOMPARE(settings.default_suffix, suffix);
  QCOMPARE(settings.save, save);
  QCOMPARE(settings.must_exist, mustExist);
}

void MainformTest::checksumFilesFilter_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("shown");
  QTest::newRow("SFV") << "rel.sfv" << true;
  QTest::newRow("extension") << "rel.md5" << true;
  QTest::newRow("extension of a newer algorithm") << "rel.sha3-256" << true;
  QTest::newRow("BLAKE3") << "rel.b3" << true;
  QTest::newRow("list name") << "SHA256SUMS" << true;
  QTest::newRow("list name with .txt") << "SHA512SUMS.txt" << true;
  QTest::newRow("Fedora") << "Fedora-Workstation-39-x86_64-CHECKSUM" << true;
  QTest::newRow("Gentoo") << "stage3-amd64.tar.xz.DIGESTS" << true;
  QTest::newRow("an image") << "disc.iso" << false;
  QTest::newRow("a text") << "notes.txt" << false;
}

// Takes the filter string apart into its patterns and tries each on the name; one hit is enough
// for the file to be shown.
void MainformTest::checksumFilesFilter() {
  QFETCH(QString, name);
  QFETCH(bool, shown);
  // Matched as the file dialogs match their patterns on Linux.
  const QString filter = ChecksumFilesFilter();
  QVERIFY(filter.startsWith("Checksum Files (") && filter.endsWith(')'));
  // "Checksum Files (" has 16 characters and the closing bracket is one more, hence 16 and size -
  // 17. "Checksum Files (*.sfv *.md5)" has 28 characters, so mid(16, 11) gives "*.sfv *.md5",
  // which splits into two patterns.
  const QStringList patterns = filter.mid(16, filter.size() - 17).split(u' ');
  bool matched = false;
  for (const QString& pattern : patterns) {
    matched =
        matched || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                       .match(name)
                       .hasMatch();
  }
  QCOMPARE(matched, shown);
}

void MainformTest::modeSwitching_data() {
  QTest::addColumn<QList<int>>("commands");
  QTest::addColumn<int>("visible");  // 1 create, 2 check release, 3 check single

  QTest::newRow("create") << QList<int>{1} << 1;
  QTest::newRow("check release") << QList<int>{2} << 2;
  QTest::newRow("check single") << QList<int>{3} << 3;
  QTest::newRow("create then check single") << QList<int>{1, 3} << 3;
  QTest::newRow("check single then create") << QList<int>{3, 1} << 1;
  // A second click on the same command must leave its panel shown; the labels choose a mode and do
  // not toggle it.
  QTest::newRow("same command twice") << QList<int>{2, 2} << 2;
  QTest::newRow("round trip") << QList<int>{1, 2, 3, 2, 1} << 1;
}

void MainformTest::modeSwitching() {
  QFETCH(QList<int>, commands);
  QFETCH(int, visible);
  QLabel* labels[] = {form().cmdLabel1, form().cmdLabel2, form().cmdLabel3};
  // Commands count from 1 and the array from 0. The clicks go through the labels' own mouse
  // handling, unlike RunCommand, which calls the handlers directly.
  for (int command : commands) Click(labels[command - 1]);

  QWidget* panels[] = {form().SFV_Create_Panel, form().Check_All_Panel, form().Check_Single_Panel};
  for (int i = 0; i < 3; ++i) QCOMPARE(panels[i]->isVisible(), i + 1 == visible);
  // The intro view's panel stays; the mode panel covers its pictures.
  QVERIFY(form().IntroPanel->isVisible());
  // childAt gives the deepest visible child at the point, so the answer is either the panel or a
  // control on it. The point (300, 100) also lies in IntroImage, so this fails if the panel is
  // shown but stays below the picture.
  QCOMPARE(form().IntroPanel->childAt(300, 100) == panels[visible - 1] ||
               panels[visible - 1]->isAncestorOf(form().IntroPanel->childAt(300, 100)),
           true);
}

// Alt+1, Alt+2 and Alt+3 choose the modes; the strip stays three labels.
void MainformTest::altDigitsSwitch() {
  form().show();
  // Qt triggers a window's shortcuts only while it is active, and the exposure that init() waits
  // for does not promise that.
  QVERIFY(QTest::qWaitForWindowActive(&form()));
  QWidget* panels[] = {form().SFV_Create_Panel, form().Check_All_Panel, form().Check_Single_Panel};
  for (const int mode : {2, 3, 1, 3}) {
    // The digit keys have consecutive codes, so Key_0 + 2 is Key_2.
    QTest::keyClick(&form(), static_cast<Qt::Key>(Qt::Key_0 + mode), Qt::AltModifier);
    for (int i = 0; i < 3; ++i) QCOMPARE(panels[i]->isVisible(), i + 1 == mode);
  }
  // There is no fourth mode: the key must leave the panel of the last step, mode 3, as it is.
  QTest::keyClick(&form(), Qt::Key_4, Qt::AltModifier);
  QVERIFY(panels[2]->isVisible());
  for (const QLabel* label : {form().cmdLabel1, form().cmdLabel2, form().cmdLabel3}) {
    QVERIFY(!label->text().contains(u'&'));
  }
}

void MainformTest::switchHidesInOrderAndRaises_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QStringList>("events");

  // The command's own panel gets no "show" entry because the test has it visible already; only the
  // two others change.
  QTest::newRow("cmdLabel1") << 1 << QStringList{"hide Check_All_Panel", "hide Check_Single_Panel"};
  QTest::newRow("cmdLabel2") << 2
                             << QStringList{"hide SFV_Create_Panel", "hide Check_Single_Panel"};
  QTest::newRow("cmdLabel3") << 3 << QStringList{"hide SFV_Create_Panel", "hide Check_All_Panel"};
}

void MainformTest::switchHidesInOrderAndRaises() {
  QFETCH(int, command);
  QFETCH(QStringList, events);
  QWidget* panels[] = {form().SFV_Create_Panel, form().Check_All_Panel, form().Check_Single_Panel};
  // All three shown at once, with the command's own panel at the bottom.
  for (QWidget* panel : panels) panel->show();
  // Puts the panel below its siblings, so that finding it on top afterwards can only be the
  // command's doing.
  panels[command - 1]->lower();
  VisibilityRecorder recorder;
  // Installed after the panels were shown, so those Show events are not recorded. Qt drops the
  // filter by itself when the recorder is destroyed.
  for (QWidget* panel : panels) panel->installEventFilter(&recorder);

  RunCommand(form(), command);

  QCOMPARE(recorder.events, events);
  QVERIFY(panels[command - 1]->isVisible());
  // raise() moves a widget to the end of its parent's child list, so the last child is the topmost
  // one.
  QCOMPARE(form().IntroPanel->children().last(), panels[command - 1]);
}

void MainformTest::onlyLeftClicksSwitch() {
  // The wrong buttons and the stray release come first and must change nothing; the proper left
  // click at the end shows that the label does respond.
  Click(form().cmdLabel2, Qt::RightButton);
  Click(form().cmdLabel2, Qt::MiddleButton);
  QVERIFY(!form().Check_All_Panel->isVisible());
  // A press on the label released outside it is no click.
  SendMouse(form().cmdLabel2, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
  // The label is 33 pixels high, so y = 60 is below it. The release still goes to the label, as it
  // does for a real mouse, which stays with the widget it was pressed on.
  SendMouse(form().cmdLabel2, QEvent::MouseButtonRelease, QPoint(10, 60), Qt::LeftButton);
  QVERIFY(!form().Check_All_Panel->isVisible());
  Click(form().cmdLabel2);
  QVERIFY(form().Check_All_Panel->isVisible());
}

// A run of the create mode computes a CRC and pumps; a click on another command
// that arrives meanwhile switches the panel, and the run goes on writing to its own.
void MainformTest::switchWhileOperationPumps() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // 327780 bytes take six reads of up to 65536 bytes, so the run has several steps during which
  // the window can be pumped.
  const QString path = WriteFile(dir, "cd1.r00", 5 * 65536 + 100);
  Click(form().cmdLabel1);
  QVERIFY(form().SFV_Create_Panel->isVisible());

  // Queued before the run starts: the label sees the click only once events are processed, so a
  // panel that has switched by the end proves that the run let events through.
  PostClick(form().cmdLabel3);
  std::uint32_t crc = 0;
  bool finished = false;
  form().Guarded([&] {
    crc = zelvo::FileCrc32(QFile::encodeName(path).toStdString(), zelvo::ProgressTarget::kCreateBar,
                           form().crc_hooks());
    // Set last inside the guarded function, so it tells that the CRC call returned normally and
    // not merely that Guarded did.
    finished = true;
  });
  QVERIFY(finished);
  QVERIFY(dialogs_->shown.empty());
  // The same file read again without hooks: the switch in the middle of the run must not have
  // affected the result.
  QCOMPARE(crc, zelvo::FileCrc32(QFile::encodeName(path).toStdString()));
  QVERIFY(form().Check_Single_Panel->isVisible());
  QVERIFY(!form().SFV_Create_Panel->isVisible());
  // The gauge sits on a panel that is hidden by now, yet it holds the final value; progress is
  // kept whether or not the bar can be seen.
  QCOMPARE(form().Gauge1->progress(), 100);

  // Switching back shows the run's progress as far as it got.
  Click(form().cmdLabel1);
  QVERIFY(form().SFV_Create_Panel->isVisible());
  QCOMPARE(form().Gauge1->progress(), 100);
}

// The expected values follow d = sqrt(k * dx * dx + dy * dy), measured from the label's centre,
// then r = d rounded, c = 255 - r but at least 0, and the colour 0xFFFFFF - c. For the corner of
// label 1, dx = 92.5, dy = 16.5 and k = 5 give sqrt(43053.5) = 207.49, so r = 207, c = 48 and the
// colour is 0xFFFFCF.
void MainformTest::glowColor_data() {
  // The label's number matters because k is formed differently: 185 div 33 = 5 for label 1, but 30
  // / (249 div 33) = 4.29 for label 2 and 30 / (225 div 33) = 5 for label 3.
  QTest::addColumn<int>("label");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("width");
  QTest::addColumn<uint>("colour");

  // d = sqrt(0.25 + 5 * 0.25) = 1.22, r = 1, c = 254
  QTest::newRow("label1 centre") << 1 << 92 << 16 << 185 << 0xFFFF01u;
  // d = 207.49, r = 207, c = 48
  QTest::newRow("label1 corner") << 1 << 0 << 0 << 185 << 0xFFFFCFu;
  // d = 16.54, r = 17, c = 238
  QTest::newRow("label1 top middle") << 1 << 92 << 0 << 185 << 0xFFFF11u;
  // d = 257.74, c = 255 - 258 clamped to 0
  QTest::newRow("label2 left edge") << 2 << 0 << 16 << 249 << 0xFFFFFFu;
  // d = 156.30, r = 156, c = 99
  QTest::newRow("label2 right part") << 2 << 200 << 16 << 249 << 0xFFFF9Cu;
  // d = 16.54, r = 17, c = 238
  QTest::newRow("label3 top middle") << 3 << 112 << 0 << 225 << 0xFFFF11u;
  // k = 30 / (225 div 33) = 5: dx = 0.5, dy = 0.5, d = 1.22
  QTest::newRow("label3 centre") << 3 << 112 << 16 << 225 << 0xFFFF01u;
  // k = 185 div 33 = 5 gives d = 17.42, r = 17; an unrounded 5.61 would give 18
  QTest::newRow("label1 aspect is truncated") << 1 << 90 << 33 << 185 << 0xFFFF11u;
  // A 66 x 33 label, straight above the centre: d is exactly 2.5 or 3.5 and
  // rounds to the even neighbour (2, 4)
  QTest::newRow("half rounds down to even") << 1 << 33 << 14 << 66 << 0xFFFF02u;
  QTest::newRow("half rounds up to even") << 1 << 33 << 13 << 66 << 0xFFFF04u;
  // dy = 383.5 gives r = 384, and c = 255 - 384 is held at 0, so a point far outside the label
  // yields plain white instead of a wrapped value.
  QTest::newRow("far below clamps") << 1 << 92 << 400 << 185 << 0xFFFFFFu;
}

void MainformTest::glowColor() {
  QFETCH(int, label);
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, width);
  QFETCH(uint, colour);
  QCOMPARE(GlowColor(label, x, y, width, 33), colour);
}

// A move recolours the label only when the new glow is far enough from the colour now shown. In
// these rows steps of 16 and 48 change nothing, while steps of 155 and more do.
void MainformTest::glowOnMouseMove_data() {
  QTest::addColumn<int>("label");
  QTest::addColumn<QPoint>("first");
  QTest::addColumn<QPoint>("second");
  QTest::addColumn<uint>("colour");

  // From white the corner glow differs by only 48: the label stays white.
  QTest::newRow("corner stays white") << 1 << QPoint(0, 0) << QPoint(0, 0) << 0xFFFFFFu;
  QTest::newRow("centre tints") << 1 << QPoint(0, 0) << QPoint(92, 16) << 0xFFFF01u;
  // 0xFFFF01 to 0xFFFF11 differs by 16: no change, no repaint.
  QTest::newRow("small move keeps colour") << 1 << QPoint(92, 16) << QPoint(92, 0) << 0xFFFF01u;
  // The centre gives 0xFFFF01 and x = 200 gives 0xFFFF9C, a step of 155, so the new colour is
  // taken.
  QTest::newRow("larger move changes") << 2 << QPoint(124, 16) << QPoint(200, 16) << 0xFFFF9Cu;
  // At the left edge r = 258 is clamped to white, 254 away from the centre's colour, so a label
  // can lose its tint without the pointer leaving it.
  QTest::newRow("back to white") << 2 << QPoint(124, 16) << QPoint(0, 16) << 0xFFFFFFu;
  // The first point gives r = 252, only 3 from white, so the label is still white when the second
  // move takes it to 0xFFFF11.
  QTest::newRow("label3 top middle") << 3 << QPoint(0, 16) << QPoint(112, 0) << 0xFFFF11u;
}

void MainformTest::glowOnMouseMove() {
  QFETCH(int, label);
  QFETCH(QPoint, first);
  QFETCH(QPoint, second);
  QFETCH(uint, colour);
  QLabel* labels[] = {form().cmdLabel1, form().cmdLabel2, form().cmdLabel3};
  MoveMouse(labels[label - 1], first);
  MoveMouse(labels[label - 1], second);
  QCOMPARE(Tmainform::TextColorOf(labels[label - 1]), colour);
}

void MainformTest::oneLabelTintedAtATime() {
  QLabel* labels[] = {form().cmdLabel1, form().cmdLabel2, form().cmdLabel3};
  // Each label is entered straight from another one's centre.
  for (int entered : {0, 1, 2, 0, 2, 1}) {
    QLabel* label = labels[entered];
    // No move over the strip comes in between, so entering a label must itself whiten the one that
    // was tinted before.
    MoveMouse(label, label->rect().center());
    for (int i = 0; i < 3; ++i) {
      const bool tinted = Tmainform::TextColorOf(labels[i]) != kWhite;
      QCOMPARE(tinted, i == entered);
    }
  }
}

void MainformTest::glowReset_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("command");  // shown first, so the control is on screen
  QTest::addColumn<bool>("resets");

  QTest::newRow("CommandPanel") << "CommandPanel" << 0 << true;
  QTest::newRow("IntroImage") << "IntroImage" << 0 << true;
  QTest::newRow("IntroImage2") << "IntroImage2" << 0 << true;
  QTest::newRow("CorvaneBanner") << "CorvaneBanner" << 0 << true;
  QTest::newRow("SFV_Create_Panel") << "SFV_Create_Panel" << 1 << true;
  QTest::newRow("Check_All_Panel") << "Check_All_Panel" << 2 << true;
  // Unlike the two other mode panels, this one leaves the tint alone.
  QTest::newRow("Check_Single_Panel") << "Check_Single_Panel" << 3 << false;
  QTest::newRow("IntroPanel") << "IntroPanel" << 0 << false;
  // Gauge1 and Gauge2 lie on panels that do reset, so these rows also check that a move over a
  // gauge is not passed on to its parent.
  QTest::newRow("Gauge1") << "Gauge1" << 1 << false;
  QTest::newRow("Gauge2") << "Gauge2" << 2 << false;
  QTest::newRow("Gauge3") << "Gauge3" << 3 << false;
}

void MainformTest::glowReset() {
  QFETCH(QString, control);
  QFETCH(int, command);
  QFETCH(bool, resets);
  RunCommand(form(), command);
  auto* widget = form().findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);

  // Tinted only after the command has run, so that white labels at the end can be put down to the
  // move alone.
  TintLabel1();
  // A point of the control's own surface, clear of its children.
  QPoint at(1, 1);
  if (widget == form().CommandPanel) at = QPoint(3, 3);
  // Guards the choice of point: a child there would be the wrong thing to test. (1, 1) is clear
  // even on IntroPanel, whose pictures start at (176, 2) and (4, 4), as childAt passes over the
  // hidden mode panels.
  QVERIFY(widget->childAt(at) == nullptr);
  MoveMouse(widget, at);
  QCOMPARE(AllLabelsWhite(), resets);
}

void MainformTest::glowResetOnScrollAreaViewports_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("installed");

  QTest::newRow("status pane with reset") << "pane" << true;
  QTest::newRow("list with reset") << "list" << true;
  QTest::newRow("status pane without reset") << "pane" << false;
  QTest::newRow("list without reset") << "list" << false;
}

// The modes install the reset on their panes and lists; the moves reach the
// viewport. A control without it never resets, even inside a resetting panel.
void MainformTest::glowResetOnScrollAreaViewports() {
  QFETCH(QString, kind);
  QFETCH(bool, installed);
  // The create panel resets the glow itself, so a move that leaked from the area to its parent
  // would show as white labels in the rows without a reset.
  form().cmdLabel1Click();
  QAbstractScrollArea* area = nullptr;
  if (kind == "pane") {
    area = new QPlainTextEdit(form().SFV_Create_Panel);
  } else {
    auto* list = new QListWidget(form().SFV_Create_Panel);
    list->addItems({"a.r00", "a.r01"});
    area = list;
  }
  area->setGeometry(184, 290, 300, 80);
  // A child added to a parent that is already visible stays hidden until it is shown itself. The
  // panel owns the area and deletes it with the window.
  area->show();
  if (installed) {
    form().InstallGlowReset(area);
  } else {
    // Mouse tracking of its own must not let its moves reach the panel's reset.
    area->setMouseTracking(true);
    area->viewport()->setMouseTracking(true);
  }

  TintLabel1();
  // In a scroll area the viewport, not the area, receives the mouse, so the reset must reach it
  // although InstallGlowReset was given the area.
  MoveMouse(area->viewport(), QPoint(5, 5));
  QCOMPARE(AllLabelsWhite(), installed);
}

void MainformTest::bannerClickOpensWebPage() {
  Click(form().CorvaneBanner, Qt::RightButton);
  QVERIFY(web_->opened.isEmpty());
  Click(form().CorvaneBanner);
  // Comparing the whole list checks the address and also that one click opened the page just once.
  QCOMPARE(web_->opened, QList<QUrl>{QUrl(QStringLiteral(ZELVO_WEB_PAGE))});
  QVERIFY(dialogs_->shown.empty());
  // Nothing else changes.
  QVERIFY(!form().SFV_Create_Panel->isVisible());
}

void MainformTest::startUpTimerTicksOnce() {
  QCOMPARE(form().StartUpTimer->interval(), 100);
  QVERIFY(form().StartUpTimer->isActive());
  QVERIFY(form().StartUpTimer->isSingleShot());
  // The spy counts only from here on; the timer was found active just before, so its single tick
  // is still to come.
  QSignalSpy ticks(form().StartUpTimer, &QTimer::timeout);
  // Runs the event loop until the tick arrives or QTest's time limit is reached.
  QTRY_COMPARE(ticks.size(), 1);
  // Its handler stopped it: it does not tick again.
  QVERIFY(!form().StartUpTimer->isActive());
  QVERIFY(dialogs_->shown.empty());
}

void MainformTest::crcHooksDriveGaugeByTarget_data() {
  using zelvo::ProgressTarget;
  QTest::addColumn<ProgressTarget>("target");
  QTest::addColumn<qsizetype>("size");
  QTest::addColumn<QList<int>>("shown");  // the bar's shown values, in order

  // 65536 of 100000 bytes is 65.5 per cent, shown as 66; the short second block completes the
  // file.
  QTest::newRow("create, 100000 bytes")
      << ProgressTarget::kCreateBar << qsizetype(100000) << QList<int>{66, 100};
  QTest::newRow("check release, eight blocks")
      << ProgressTarget::kCheckReleaseBar << qsizetype(524288)
      << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
  QTest::newRow("check single, one block")
      << ProgressTarget::kCheckSingleBar << qsizetype(65536) << QList<int>{100};
  QTest::newRow("no bar for 0") << ProgressTarget::kNone << qsizetype(100000) << QList<int>{};
  // A number that belongs to none of the three bars must be ignored and not be used as an index.
  QTest::newRow("no bar for 4") << static_cast<ProgressTarget>(4) << qsizetype(100000)
                                << QList<int>{};
  QTest::newRow("no bar for the hook alone")
      << ProgressTarget::kHookOnly << qsizetype(100000) << QList<int>{};
}

// The engine sets the bar once per read (the last read again to the same value);
// the bar takes each value and repaints only when it changes.
void MainformTest::crcHooksDriveGaugeByTarget() {
  QFETCH(zelvo::ProgressTarget, target);
  const int bar = static_cast<int>(target);  // 1..3 for the three bars
  QFETCH(qsizetype, size);
  QFETCH(QList<int>, shown);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = WriteFile(dir, "file.bin", size);

  Gauge* gauges[] = {form().Gauge1, form().Gauge2, form().Gauge3};
  // QSignalSpy cannot be copied, which QList asks of its elements, so the list holds shared
  // pointers to the spies.
  QList<std::shared_ptr<QSignalSpy>> spies;
  for (Gauge* gauge : gauges) {
    spies.append(std::make_shared<QSignalSpy>(gauge, &Gauge::progressChanged));
  }
  // Targets outside 1 to 3 must give a null pointer, so whoever calls GaugeFor has to test the
  // result before using it.
  QCOMPARE(form().GaugeFor(target), bar >= 1 && bar <= 3 ? gauges[bar - 1] : nullptr);
  zelvo::FileCrc32(QFile::encodeName(path).toStdString(), target, form().crc_hooks());

  for (int i = 0; i < 3; ++i) {
    QList<int> values;
    for (const QList<QVariant>& signal : *spies[i]) values.append(signal.at(0).toInt());
    // The two other bars must have sent nothing at all; progress for one mode does not show on
    // another's gauge.
    QCOMPARE(values, i + 1 == bar ? shown : QList<int>{});
    // One repaint request for each change of value: setting the value already shown must not ask
    // for another.
    QCOMPARE(gauges[i]->repaint_requests(), values.size());
  }
}

void MainformTest::crcHooksPump() {
  // A pump hook that processes events: a posted click is handled inside it.
  PostClick(form().cmdLabel2);
  // Calls the hook alone, with no CRC running, so the switch checked next can only come from the
  // events it processes.
  form().crc_hooks().pump_messages();
  QVERIFY(form().Check_All_Panel->isVisible());
}

// Every mode of a window shares its one lock; another window has its own.
void MainformTest::oneLockPerWindow() {
  OperationLock& first = form().operation_lock();
  // Compares addresses: each call must hand out the same lock object, or two modes could each hold
  // one of their own and run at the same time.
  QCOMPARE(&form().operation_lock(), &first);
  // A second window on the same dialogs and pump. It is a local object, so it is gone before
  // cleanup() destroys those services.
  Tmainform other(WindowServices{*dialogs_, *pump_, {}});
  QVERIFY(&other.operation_lock() != &first);
}

// Creates the application object and runs the private slots in the order they are declared. The
// moc file has to be included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(MainformTest)
#include "test_mainform.moc"
