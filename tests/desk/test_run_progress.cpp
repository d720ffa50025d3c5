// A run's progress beyond the window: the share done from the file's place in
// the run and its percent, at most four reports a second, the start and the
// end always, and a notification only for a run that ends while the window is away.
#include <QtTest>
#include <chrono>
#include <memory>

#include "window/run_progress.h"

using zelvo::desk::RunProgress;
using zelvo::desk::RunProgressSink;
using namespace std::chrono_literals;

namespace {

// Records the reports as "show <fraction>", "hide" and "notify <summary>".
class RecordingSink : public RunProgressSink {
 public:
  void ShowProgress(double fraction) override {
    shown.append(fraction);
    events.append(QStringLiteral("show %1").arg(fraction));
  }
  void HideProgress() override { events.append(QStringLiteral("hide")); }
  void NotifyRunEnd(const QString& summary) override {
    events.append(QStringLiteral("notify ") + summary);
  }

  QStringList events;
  // The fractions as numbers, beside their text in events, so that shareDone can compare them
  // within a tolerance.
  QList<double> shown;
};

}  // namespace

class RunProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void init();

  void atMostFourReportsASecond();
  void shareDone_data();
  void shareDone();
  void notificationOnlyWhenAway_data();
  void notificationOnlyWhenAway();
  void nothingWithoutARun();

 private:
  std::unique_ptr<RunProgress> MakeProgress() {
    // Both functions read the members at each call, so a test moves the clock or hides the window
    // after the progress is made.
    return std::make_unique<RunProgress>(
        &sink_, [this] { return away_; }, [this] { return now_; });
  }

  RecordingSink sink_;
  bool away_ = false;
  std::chrono::steady_clock::time_point now_;
};

void RunProgressTest::init() {
  sink_.events.clear();
  sink_.shown.clear();
  away_ = false;
  now_ = {};
}

void RunProgressTest::atMostFourReportsASecond() {
  const auto progress = MakeProgress();
  progress->Begin();
  progress->FileOf(0, 1);
  // Percent n comes at n * 10 ms, so 25 steps fill the 250 ms between two reports: beside the
  // start at 0, the steps 25, 50, 75 and 100 get through.
  for (int percent = 1; percent <= 100; ++percent) {
    now_ += 10ms;
    progress->SetFilePercent(percent);
  }
  progress->End(QStringLiteral("done"));  // right after a report: sent all the same
  QCOMPARE(sink_.events,
           (QStringList{"show 0", "show 0.25", "show 0.5", "show 0.75", "show 1", "hide"}));

  // The next run's start is shown at once, however soon it comes.
  progress->Begin();
  progress->FileOf(0, 2);
  // The clock has not moved since Begin, so this share of 0.25 is held back and End adds just the
  // hide.
  progress->SetFilePercent(50);
  progress->End();
  // Skips the six events of the first run.
  QCOMPARE(sink_.events.mid(6), (QStringList{"show 0", "hide"}));
}

void RunProgressTest::shareDone_data() {
  QTest::addColumn<bool>("by_files");  // FileOf(index, count), else Span(from, to)
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("second");
  QTest::addColumn<int>("percent");
  QTest::addColumn<double>("expected");

  // (1 + 0.5) / 4 = 0.375: one whole file and half of the next.
  QTest::newRow("second of four files, half read") << true << 1.0 << 4.0 << 50 << 0.375;
  QTest::newRow("last of four files, read") << true << 3.0 << 4.0 << 100 << 1.0;
  QTest::newRow("first of three files, not begun") << true << 0.0 << 3.0 << 0 << 0.0;
  // 0.2 + (0.6 - 0.2) * 0.25 = 0.3.
  QTest::newRow("SFV read from 20 to 60 %, a quarter of its file")
      << false << 0.2 << 0.6 << 25 << 0.3;
  QTest::newRow("a comment line: nothing to read") << false << 0.5 << 0.5 << 0 << 0.5;
  // The span's end counts as 1: 0.9 + 0.1 * 0.5 = 0.95. With 1.5 as the end it would come to 1.2.
  QTest::newRow("an SFV grown while read: never past the whole")
      << false << 0.9 << 1.5 << 50 << 0.95;
}

void RunProgressTest::shareDone() {
  QFETCH(bool, by_files);
  QFETCH(double, first);
  QFETCH(double, second);
  QFETCH(int, percent);
  QFETCH(double, expected);

  const auto progress = MakeProgress();
  progress->Begin();
  // A second before each call is more than the 250 ms between reports, so the rate limit holds
  // neither back.
  now_ += 1s;
  if (by_files) {
    progress->FileOf(static_cast<std::size_t>(first), static_cast<std::size_t>(second));
  } else {
    progress->Span(first, second);
  }
  now_ += 1s;
  progress->SetFilePercent(percent);
  QVERIFY(!sink_.shown.isEmpty());
  // Shares such as 0.3 have no exact binary form, hence the tolerance.
  QVERIFY2(qAbs(sink_.shown.last() - expected) < 1e-9,
           qPrintable(QString::number(sink_.shown.last())));
}

void RunProgressTest::notificationOnlyWhenAway_data() {
  QTest::addColumn<bool>("away");
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QStringList>("end");

  const QString summary = QStringLiteral("All tested files were good!");
  QTest::newRow("window shown") << false << summary << QStringList{"hide"};
  QTest::newRow("window hidden or minimised")
      << true << summary << QStringList{"hide", "notify " + summary};
  // An empty summary is what keeps the notification back here, since the window is away.
  QTest::newRow("ended by an error, window away") << true << QString() << QStringList{"hide"};
}

void RunProgressTest::notificationOnlyWhenAway() {
  QFETCH(bool, away);
  QFETCH(QString, summary);
  QFETCH(QStringList, end);

  const auto progress = MakeProgress();
  progress->Begin();
  // Set after Begin, so an answer taken at the start of the run would be out of date by End.
  away_ = away;
  progress->End(summary);
  // Leaves out the "show 0" that Begin reports.
  QCOMPARE(sink_.events.mid(1), end);
}

void RunProgressTest::nothingWithoutARun() {
  const auto progress = MakeProgress();
  // Without a Begin none of these three calls may reach the sink, not even the End with a summary.
  progress->FileOf(1, 2);
  progress->SetFilePercent(40);
  progress->End(QStringLiteral("done"));
  QCOMPARE(sink_.events, QStringList());

  // Without a sink a run reports nowhere.
  RunProgress nowhere(nullptr, [] { return true; });
  // Away and with a summary, the run would notify if it had a sink. The check is that the null
  // pointer is not followed.
  nowhere.Begin();
  nowhere.SetFilePercent(40);
  nowhere.End(QStringLiteral("done"));
}

// QTEST_MAIN also makes the application object. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(RunProgressTest)
#include "test_run_progress.moc"
