// One run of a mode: what a RunScope starts, and that leaving it ends all of
// it in order (the panes' held lines, the progress, the end action, the lock),
// however the run ends.
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "scripted_dialogs.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/run_scope.h"
#include "window/status_pane.h"

using namespace zelvo::desk;

namespace {

// Records the reports as "show <fraction>", "hide" and "notify <summary>".
class RecordingSink : public RunProgressSink {
 public:
  void ShowProgress(double fraction) override {
    events.append(QStringLiteral("show %1").arg(fraction));
  }
  void HideProgress() override { events.append(QStringLiteral("hide")); }
  void NotifyRunEnd(const QString& summary) override {
    events.append(QStringLiteral("notify ") + summary);
  }

  QStringList events;
};

}  // namespace

class RunScopeTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void runStartsAndEnds_data();
  void runStartsAndEnds();
  void secondRunRefused();

 private:
  std::unique_ptr<testing::ScriptedDialogs> dialogs_;
  std::unique_ptr<MessagePump> pump_;
  std::shared_ptr<RecordingSink> sink_;
  std::unique_ptr<Tmainform> form_;  // never shown: away, so a summary is notified
  QObject mode_;                     // stands for the mode that runs
};

void RunScopeTest::init() {
  dialogs_ = std::make_unique<testing::ScriptedDialogs>();
  pump_ = std::make_unique<MessagePump>(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  sink_ = std::make_shared<RecordingSink>();
  form_ = std::make_unique<Tmainform>(WindowServices{*dialogs_, *pump_, {}, sink_});
}

void RunScopeTest::cleanup() {
  form_.reset();
  sink_.reset();
  pump_.reset();
  dialogs_.reset();
}

void RunScopeTest::runStartsAndEnds_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<QStringList>("reports");

  QTest::newRow("to its end") << false
                              << QStringList{"show 0", "hide", "notify [ 1 file processed ]"};
  QTest::newRow("by an error") << true << QStringList{"show 0", "hide"};
}

void RunScopeTest::runStartsAndEnds() {
  QFETCH(bool, error);
  QFETCH(QStringList, reports);
  QPlainTextEdit* pane = MakeStatusPane(form_.get(), 0, 0, 100, 100);
  AddStatusLine(pane, QStringLiteral("Status: Ready..."));
  QStringList at_end;  // what the end action saw
  try {
    RunScope run(*form_, &mode_, {pane});
    QVERIFY(run.began());
    QVERIFY(form_->operation_lock().busy());
    QCOMPARE(sink_->events, QStringList{"show 0"});
    run.SetEndAction([&] {
      at_end = StatusLines(pane);
      at_end << (form_->operation_lock().busy() ? "locked" : "free") << sink_->events.last();
    });

    run.pane(0).Clear();
    run.pane(0).Add(QStringLiteral("Processing a.r00"));
    QCOMPARE(StatusLines(pane), QStringList{});  // held until the window handles events
    form_->PumpMessages();
    QCOMPARE(StatusLines(pane), QStringList{"Processing a.r00"});
    run.pane(0).ReplaceLast(QStringLiteral("a.r00 GOOD"));
    if (error) throw std::runtime_error("read error");
    run.SetSummary(QStringLiteral("[ 1 file processed ]"));
  } catch (const std::runtime_error&) {
    QVERIFY(error);
  }
  // The held line reached the pane before the end action; the lock was still held then.
  QCOMPARE(at_end, (QStringList{"a.r00 GOOD", "locked", reports.last()}));
  QVERIFY(!form_->operation_lock().busy());
  QCOMPARE(sink_->events, reports);
  // The pump no longer flushes a writer that is gone.
  form_->PumpMessages();
}

void RunScopeTest::secondRunRefused() {
  QPlainTextEdit* pane = MakeStatusPane(form_.get(), 0, 0, 100, 100);
  RunScope first(*form_, &mode_);
  QObject other_mode;
  bool ended = false;
  {
    RunScope second(*form_, &other_mode, {pane});
    QVERIFY(!second.began());
    second.SetEndAction([&] { ended = true; });
  }
  QVERIFY(!ended);
  QVERIFY(form_->operation_lock().busy());
  QCOMPARE(sink_->events, QStringList{"show 0"});
}

QTEST_MAIN(RunScopeTest)
#include "test_run_scope.moc"
