// The window layer's small pieces: status panes, the gauge and the message pump.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "window/button_keys.h"
#include "window/fonts.h"
#include "window/gauge.h"
#include "window/message_pump.h"
#include "window/status_pane.h"

using namespace zelvo::desk;

class WindowLayerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void statusPaneStyle();
  void statusLines_data();
  void statusLines();
  void statusPaneShowsItsEnd();
  void statusPaneCopiesItsLines();
  void statusPaneScrollsToAWideLine_data();
  void statusPaneScrollsToAWideLine();
  void deleteLastLineOfTextSetDirectly();

  void gaugeClamps_data();
  void gaugeClamps();
  void gaugeRepaintsOnlyOnChange();
  void gaugePaintsShareAndFigure_data();
  void gaugePaintsShareAndFigure();

  void pumpHandlesPendingEvents();
  void pumpIsThrottled();
  void pumpDuringFileHasItsOwnInterval();
  void pumpNowIgnoresThrottle();

  void keysOnPushButtons_data();
  void keysOnPushButtons();

 private:
  std::unique_ptr<QWidget> window_;
};

void WindowLayerTest::init() {
  window_ = std::make_unique<QWidget>();
  window_->resize(689, 435);
}

void WindowLayerTest::cleanup() {
  window_.reset();
}

void WindowLayerTest::statusPaneStyle() {
  StatusPane* pane = MakeStatusPane(window_.get(), 184, 104, 497, 145);
  QCOMPARE(pane->parentWidget(), window_.get());
  QCOMPARE(pane->geometry(), QRect(184, 104, 497, 145));
  QVERIFY(pane->isReadOnly());
  QCOMPARE(pane->wordWrapMode(), QTextOption::NoWrap);
  QCOMPARE(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  QCOMPARE(pane->frameShape(), QFrame::NoFrame);
  QCOMPARE(pane->font().family(), QStringLiteral("Courier New"));
  QCOMPARE(pane->font().pixelSize(), 11);
  QCOMPARE(pane->palette().color(QPalette::Base), QColor(0, 0, 128));
  QCOMPARE(pane->palette().color(QPalette::Text), QColor(Qt::white));
  QVERIFY(StatusLines(pane).isEmpty());
}

void WindowLayerTest::statusLines_data() {
  QTest::addColumn<QStringList>("operations");  // "+text" appends, "-" deletes the last, "clear"
  QTest::addColumn<QStringList>("lines");

  QTest::newRow("one line") << QStringList{"+Status: Ready..."} << QStringList{"Status: Ready..."};
  QTest::newRow("line and empty line")
      << QStringList{"+Status: Ready...", "+"} << QStringList{"Status: Ready...", ""};
  QTest::newRow("empty line first") << QStringList{"+", "+a"} << QStringList{"", "a"};
  QTest::newRow("only empty lines") << QStringList{"+", "+", "+"} << QStringList{"", "", ""};
  QTest::newRow("replace the processing line")
      << QStringList{"+Processing a.r00...", "-", "+a.r00 ... OK"} << QStringList{"a.r00 ... OK"};
  QTest::newRow("replace after earlier lines")
      << QStringList{"+Creating x.sfv", "+Processing file a ...", "-", "+(a CRC = 0x1) ..."}
      << QStringList{"Creating x.sfv", "(a CRC = 0x1) ..."};
  QTest::newRow("delete an empty last line") << QStringList{"+a", "+", "-"} << QStringList{"a"};
  QTest::newRow("delete on an empty pane") << QStringList{"-"} << QStringList{};
  QTest::newRow("delete every line") << QStringList{"+a", "+b", "-", "-", "-"} << QStringList{};
  QTest::newRow("clear") << QStringList{"+a", "+", "clear"} << QStringList{};
  QTest::newRow("clear then add") << QStringList{"+old", "clear", "+Processing SFV file x.sfv...",
                                                 "+"}
                                  << QStringList{"Processing SFV file x.sfv...", ""};
  QTest::newRow("blank is a line of its own")
      << QStringList{"+ ", "+[ 1 files ]"} << QStringList{" ", "[ 1 files ]"};
}

void WindowLayerTest::statusLines() {
  QFETCH(QStringList, operations);
  QFETCH(QStringList, lines);
  StatusPane* pane = MakeStatusPane(window_.get(), 0, 0, 400, 100);
  for (const QString& operation : operations) {
    if (operation == "clear") {
      ClearStatus(pane);
    } else if (operation == "-") {
      DeleteLastStatusLine(pane);
    } else {
      AddStatusLine(pane, operation.mid(1));
    }
  }
  QCOMPARE(StatusLines(pane), lines);
}

void WindowLayerTest::statusPaneShowsItsEnd() {
  StatusPane* pane = MakeStatusPane(window_.get(), 0, 0, 300, 60);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  for (int i = 0; i < 200; ++i) {
    AddStatusLine(pane,
                  QStringLiteral("line %1 of a status pane that is longer than its width").arg(i));
  }
  QScrollBar* bar = pane->verticalScrollBar();
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), bar->maximum());
  // The last line is on screen.
  QVERIFY(pane->blockText(199).startsWith(QStringLiteral("line 199 ")));
  QVERIFY(pane->viewport()->rect().contains(pane->blockRect(199)));
}

// Select All and Copy give the whole text, line ends included, as a text edit does.
void WindowLayerTest::statusPaneCopiesItsLines() {
  StatusPane* pane = MakeStatusPane(window_.get(), 0, 0, 300, 60);
  AddStatusLines(pane, {"BAD    : a.r01", "", QString::fromUtf8("MISSING: \u00e9.r02")});
  pane->selectAll();
  QCOMPARE(pane->selectedText(), QString::fromUtf8("BAD    : a.r01\n\nMISSING: \u00e9.r02\n"));
  pane->copy();
  QCOMPARE(QApplication::clipboard()->text(), pane->toPlainText());
}

void WindowLayerTest::statusPaneScrollsToAWideLine_data() {
  QTest::addColumn<QStringList>("operations");  // "+text" appends, "-" deletes the last, "clear"
  QTest::addColumn<int>("wide");                // the wide line's block; -1: none, no bar

  const QString wide =
      QStringLiteral("BAD       : ") + QString(60, u'x') + QStringLiteral(" (end)");
  const QString wide_accents =
      QString::fromUtf8("GOOD      : ") + QString(60, QChar(0xE9)) + QStringLiteral(" (end)");
  QTest::newRow("short lines") << QStringList{"+GOOD : a.r00", "+BAD  : a.r01"} << -1;
  QTest::newRow("a wide line") << QStringList{"+GOOD : a.r00", "+" + wide, "+BAD  : a.r01"} << 1;
  QTest::newRow("a wide line, not ASCII") << QStringList{"+a", "+" + wide_accents} << 1;
  QTest::newRow("a wide line replaced")
      << QStringList{"+a", "+" + wide, "-", "+GOOD : a.r00"} << -1;
  QTest::newRow("a wide line cleared") << QStringList{"+" + wide, "clear", "+a"} << -1;
  QTest::newRow("a wide line set directly") << QStringList{"=first\n" + wide} << 1;
}

// A line wider than the pane is reached by a horizontal bar, shown only then;
// the end of the line is drawn, and found by the pointer, where the bar leads.
void WindowLayerTest::statusPaneScrollsToAWideLine() {
  QFETCH(QStringList, operations);
  QFETCH(int, wide);
  StatusPane* pane = MakeStatusPane(window_.get(), 0, 0, 300, 80);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  for (const QString& operation : operations) {
    if (operation == "clear") {
      ClearStatus(pane);
    } else if (operation == "-") {
      DeleteLastStatusLine(pane);
    } else if (operation.startsWith(u'=')) {
      pane->setPlainText(operation.mid(1));
    } else {
      AddStatusLine(pane, operation.mid(1));
    }
  }
  QScrollBar* bar = pane->horizontalScrollBar();
  QCoreApplication::processEvents();  // the bars are shown or hidden on the event loop
  QCOMPARE(bar->isVisible(), wide >= 0);
  if (wide < 0) return;
  QVERIFY(bar->maximum() > 0);
  qsizetype last = 0;  // the offset of the wide line's last character
  for (qsizetype block = 0; block <= wide; ++block) last += pane->blockText(block).size() + 1;
  last -= 2;
  QCOMPARE(pane->textBetween(last, last + 1), QStringLiteral(")"));
  // Not in view before the bar is moved, in view once it is at its end.
  QVERIFY(pane->characterRect(last).left() >= pane->viewport()->width());
  bar->setValue(bar->maximum());
  const QRect shown = pane->characterRect(last);
  QVERIFY2(pane->viewport()->rect().contains(shown), qPrintable(QString::number(shown.left())));
  QCOMPARE(pane->offsetAt(shown.center()), last);
}

// A pane whose text was set directly has no line end after its last line.
void WindowLayerTest::deleteLastLineOfTextSetDirectly() {
  StatusPane* pane = MakeStatusPane(window_.get(), 0, 0, 300, 60);
  pane->setPlainText(QStringLiteral("first\nsecond"));
  DeleteLastStatusLine(pane);
  QCOMPARE(StatusLines(pane), QStringList{"first"});
  AddStatusLine(pane, QStringLiteral("third"));
  QCOMPARE(StatusLines(pane), (QStringList{"first", "third"}));
  pane->setPlainText(QStringLiteral("only"));
  DeleteLastStatusLine(pane);
  QCOMPARE(StatusLines(pane), QStringList{});
}

void WindowLayerTest::gaugeClamps_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("shown");

  QTest::newRow("zero") << 0 << 0;
  QTest::newRow("middle") << 42 << 42;
  QTest::newRow("full") << 100 << 100;
  QTest::newRow("below") << -5 << 0;
  QTest::newRow("above") << 150 << 100;
  QTest::newRow("far above") << 1000000 << 100;
}

void WindowLayerTest::gaugeClamps() {
  QFETCH(int, value);
  QFETCH(int, shown);
  Gauge gauge;
  SetGaugeProgress(&gauge, value);
  QCOMPARE(gauge.progress(), shown);
}

void WindowLayerTest::gaugeRepaintsOnlyOnChange() {
  auto* gauge = new Gauge(window_.get());
  QSignalSpy changes(gauge, &Gauge::progressChanged);
  QCOMPARE(gauge->progress(), 0);
  SetGaugeProgress(gauge, 0);  // the value it starts with
  QCOMPARE(gauge->repaint_requests(), 0);
  SetGaugeProgress(gauge, 66);
  SetGaugeProgress(gauge, 66);
  QCOMPARE(gauge->repaint_requests(), 1);
  SetGaugeProgress(gauge, 100);
  SetGaugeProgress(gauge, 100);
  SetGaugeProgress(gauge, 250);  // clamped to the shown 100: no change
  QCOMPARE(gauge->repaint_requests(), 2);
  SetGaugeProgress(gauge, -1);
  QCOMPARE(gauge->repaint_requests(), 3);
  QCOMPARE(changes.size(), 3);
  QCOMPARE(changes.at(2).at(0).toInt(), 0);
}

void WindowLayerTest::gaugePaintsShareAndFigure_data() {
  QTest::addColumn<int>("percent");
  QTest::newRow("0%") << 0;
  QTest::newRow("42%") << 42;
  QTest::newRow("100%") << 100;
}

void WindowLayerTest::gaugePaintsShareAndFigure() {
  QFETCH(int, percent);
  auto* gauge = new Gauge(window_.get());
  gauge->setGeometry(184, 256, 497, 25);
  SetGaugeProgress(gauge, percent);
  const QImage image = gauge->grab().toImage();
  const QColor navy(0, 0, 128);
  const int filled = 497 * percent / 100;
  // The top row holds no text: bar colour up to the share, white after it.
  if (filled > 0) {
    QCOMPARE(image.pixelColor(0, 0), navy);
    QCOMPARE(image.pixelColor(filled - 1, 0), navy);
  }
  if (filled < 497) {
    QCOMPARE(image.pixelColor(filled, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(496, 0), QColor(Qt::white));
  }
  // The figure is printed in the middle: some pixel there is neither bar nor background.
  bool figure = false;
  for (int x = 200; x < 297 && !figure; ++x) {
    for (int y = 4; y < 21 && !figure; ++y) {
      const QColor at = image.pixelColor(x, y);
      const QColor plain = x < filled ? navy : QColor(Qt::white);
      figure = at != plain;
    }
  }
  QVERIFY(figure);
}

void WindowLayerTest::pumpHandlesPendingEvents() {
  MessagePump pump;
  bool ran = false;
  QTimer::singleShot(0, window_.get(), [&] { ran = true; });
  pump.Pump();
  QVERIFY(ran);
}

// Calls that come sooner than the interval after a pump return at once.
void WindowLayerTest::pumpIsThrottled() {
  MessagePump pump(std::chrono::hours(1));
  int runs = 0;
  QMetaObject::invokeMethod(
      window_.get(), [&] { ++runs; }, Qt::QueuedConnection);
  pump.Pump();
  QCOMPARE(runs, 1);
  QMetaObject::invokeMethod(
      window_.get(), [&] { ++runs; }, Qt::QueuedConnection);
  pump.Pump();
  pump.Pump();
  QCOMPARE(runs, 1);

  MessagePump unthrottled(std::chrono::milliseconds(0));
  unthrottled.Pump();
  QCOMPARE(runs, 2);
}

// Pumps from inside a file's reading keep their own, longer interval.
void WindowLayerTest::pumpDuringFileHasItsOwnInterval() {
  MessagePump pump(std::chrono::milliseconds(0), std::chrono::hours(1));
  int runs = 0;
  const auto queue = [&] {
    QMetaObject::invokeMethod(
        window_.get(), [&] { ++runs; }, Qt::QueuedConnection);
  };
  queue();
  pump.PumpDuringFile();  // the first pump runs
  QCOMPARE(runs, 1);
  queue();
  pump.PumpDuringFile();
  QCOMPARE(runs, 1);
  pump.Pump();  // the short interval has passed
  QCOMPARE(runs, 2);
  queue();
  pump.PumpDuringFile();  // counted from the last pump of any kind
  QCOMPARE(runs, 2);
}

void WindowLayerTest::pumpNowIgnoresThrottle() {
  MessagePump pump(std::chrono::hours(1));
  int runs = 0;
  pump.Pump();
  QMetaObject::invokeMethod(
      window_.get(), [&] { ++runs; }, Qt::QueuedConnection);
  pump.PumpNow();
  QCOMPARE(runs, 1);
}

void WindowLayerTest::keysOnPushButtons_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("autoRepeat");
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QString>("memoText");  // the same key in a text pane beside ("-": not looked at)
  QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false << 1 << " ";
  QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false << 1 << "\n";
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1
                                << "\n";
  QTest::newRow("Enter held: auto-repeat") << int(Qt::Key_Return) << 0 << true << 0 << "\n";
  QTest::newRow("Space held: auto-repeat") << int(Qt::Key_Space) << 0 << true << 0 << " ";
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0
                              << "-";
}

// Enter presses a focused push button, as Space does, and an auto-repeated key
// presses nothing; in a text pane the keys stay text.
void WindowLayerTest::keysOnPushButtons() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, autoRepeat);
  QFETCH(int, clicks);
  QFETCH(QString, memoText);
  QDialog window;
  InstallButtonKeys(&window);
  auto* button = new QPushButton(QStringLiteral("Start"), &window);
  button->setAutoDefault(false);
  auto* memo = new QPlainTextEdit(&window);
  memo->move(0, 40);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QSignalSpy clicked(button, &QPushButton::clicked);

  const auto with = Qt::KeyboardModifiers(modifiers);
  const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
  auto press_and_release = [&](QWidget* target) {
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, with, text, autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, with, text, autoRepeat);
    QApplication::sendEvent(target, &release);
  };
  press_and_release(button);
  QCOMPARE(clicked.count(), clicks);
  press_and_release(memo);
  if (memoText != QStringLiteral("-")) QCOMPARE(memo->toPlainText(), memoText);
  QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(WindowLayerTest)
#include "test_window_layer.moc"
