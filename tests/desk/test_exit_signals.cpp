// Exit signals close the window from the event loop; a signal that was
// ignored when the program started stays ignored (nohup, background jobs).
#include <unistd.h>

#include <QWidget>
#include <QtTest>
#include <csignal>

#include "window/exit_signals.h"

using zelvo::desk::ExitSignals;

class ExitSignalsTest : public QObject {
  Q_OBJECT

 private slots:
  void signalClosesTheWindow_data();
  void signalClosesTheWindow();
};

void ExitSignalsTest::signalClosesTheWindow_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("ignored_at_start");
  QTest::addColumn<bool>("closed");

  QTest::newRow("SIGTERM") << int{SIGTERM} << false << true;
  QTest::newRow("SIGINT") << int{SIGINT} << false << true;
  QTest::newRow("SIGHUP") << int{SIGHUP} << false << true;
  QTest::newRow("SIGHUP ignored at start") << int{SIGHUP} << true << false;
}

void ExitSignalsTest::signalClosesTheWindow() {
  QFETCH(int, signal);
  QFETCH(bool, ignored_at_start);
  QFETCH(bool, closed);

  std::signal(signal, ignored_at_start ? SIG_IGN : SIG_DFL);
  QWidget window;
  window.show();
  {
    const ExitSignals exit_signals(&window);
    QCOMPARE(::kill(::getpid(), signal), 0);
    // The byte is read in the event loop.
    if (closed) {
      QTRY_VERIFY(!window.isVisible());
    } else {
      QTest::qWait(50);
      QVERIFY(window.isVisible());
    }
  }
  // Afterwards the signal has its handling of before again.
  struct sigaction now {};
  QCOMPARE(::sigaction(signal, nullptr, &now), 0);
  QVERIFY(now.sa_handler == (ignored_at_start ? SIG_IGN : SIG_DFL));
  std::signal(signal, SIG_DFL);
}

QTEST_MAIN(ExitSignalsTest)
#include "test_exit_signals.moc"
