// A guarded start button: a click is a click, and the second click of a
// double-click counts for nothing, also when the button's caption turned into
// "Abort" between the two clicks.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include "window/start_click_guard.h"

using zelvo::desk::GuardStartClicks;

namespace {

void Send(QWidget* widget, QEvent::Type type) {
  const QPoint at = widget->rect().center();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class StartClickGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void clicksCounted_data();
  void clicksCounted();
};

void StartClickGuardTest::clicksCounted_data() {
  QTest::addColumn<bool>("guarded");
  QTest::addColumn<bool>("double_click");
  QTest::addColumn<int>("clicks");

  QTest::newRow("click, guarded") << true << false << 1;
  QTest::newRow("double-click, guarded") << true << true << 1;
  QTest::newRow("double-click, not guarded") << false << true << 2;
}

void StartClickGuardTest::clicksCounted() {
  QFETCH(bool, guarded);
  QFETCH(bool, double_click);
  QFETCH(int, clicks);

  // A start button that becomes its own Abort button, as a run starts.
  QPushButton button(QStringLiteral("Perform SFV Check Now!"));
  if (guarded) GuardStartClicks({&button});
  int clicked = 0;
  connect(&button, &QPushButton::clicked, this, [&] {
    ++clicked;
    button.setText(QStringLiteral("Abort"));
  });

  // What the window system delivers for a click, and for a double-click.
  Send(&button, QEvent::MouseButtonPress);
  Send(&button, QEvent::MouseButtonRelease);
  if (double_click) {
    Send(&button, QEvent::MouseButtonDblClick);
    Send(&button, QEvent::MouseButtonRelease);
  }
  QCOMPARE(clicked, clicks);

  // Later, a single click on the button (now "Abort") is a click again.
  Send(&button, QEvent::MouseButtonPress);
  Send(&button, QEvent::MouseButtonRelease);
  QCOMPARE(clicked, clicks + 1);
}

QTEST_MAIN(StartClickGuardTest)
#include "test_start_click_guard.moc"
