// One long operation at a time: which controls a run takes out of use, and
// that it gives back exactly those.
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "window/operation_lock.h"

using zelvo::desk::OperationLock;
using During = zelvo::desk::OperationLock::During;

// Test rows carry their values in QVariant, so the enum must be registered as a meta type, at
// global scope and ahead of addColumn<During>.
Q_DECLARE_METATYPE(OperationLock::During)

class OperationLockTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controlsOutOfUse_data();
  void controlsOutOfUse();
  void secondRunRefused();
  void ownerDisabledControlStaysDisabled();

 private:
  std::unique_ptr<QWidget> window_;
  OperationLock* lock_ = nullptr;  // the window's
  QObject* create_ = nullptr;      // stands for a mode
  QObject* check_ = nullptr;
};

void OperationLockTest::init() {
  window_ = std::make_unique<QWidget>();
  // The lock and the two owner objects are children of the window. Nothing here deletes them
  // through the raw pointers.
  lock_ = new OperationLock(window_.get());
  create_ = new QObject(window_.get());
  check_ = new QObject(window_.get());
}

void OperationLockTest::cleanup() {
  // Deletes the children too, so lock_, create_ and check_ dangle until the next init() sets them
  // again.
  window_.reset();
}

void OperationLockTest::controlsOutOfUse_data() {
  QTest::addColumn<During>("during");
  QTest::addColumn<bool>("own_run");
  QTest::addColumn<bool>("disabled");

  // The control is registered for create_. A row with own_run false starts the run for check_, so
  // OtherRuns disables the control there and leaves it enabled during create_'s own run.
  QTest::newRow("start button, own run") << During::AnyRun << true << true;
  QTest::newRow("start button, other run") << During::AnyRun << false << true;
  QTest::newRow("list, own run") << During::OwnRun << true << true;
  QTest::newRow("list, other run") << During::OwnRun << false << false;
  QTest::newRow("start-and-abort button, own run") << During::OtherRuns << true << false;
  QTest::newRow("start-and-abort button, other run") << During::OtherRuns << false << true;
}

void OperationLockTest::controlsOutOfUse() {
  QFETCH(During, during);
  QFETCH(bool, own_run);
  QFETCH(bool, disabled);

  OperationLock& lock = *lock_;
  auto* control = new QPushButton(window_.get());
  lock.Guard(control, create_, during);
  {
    // The returned object is the run itself: it holds the lock until the inner block ends, which
    // is why the checks for a free lock stand after the brace.
    const auto run = lock.TryBegin(own_run ? create_ : check_);
    QVERIFY(run != nullptr);
    QVERIFY(lock.busy());
    QCOMPARE(!control->isEnabled(), disabled);
  }
  QVERIFY(!lock.busy());
  QVERIFY(control->isEnabled());
}

void OperationLockTest::secondRunRefused() {
  OperationLock& lock = *lock_;
  QSignalSpy busy(&lock, &OperationLock::busyChanged);
  auto run = lock.TryBegin(create_);
  QVERIFY(run != nullptr);
  QVERIFY(lock.TryBegin(create_) == nullptr);
  QVERIFY(lock.TryBegin(check_) == nullptr);
  QCOMPARE(lock.running_owner(), create_);
  run.reset();
  QVERIFY(lock.TryBegin(check_) != nullptr);  // free again, and released at once
  // Two runs give true, false, true, false. The two refused attempts in between must emit nothing,
  // or the count would exceed 4.
  QCOMPARE(busy.count(), 4);
  QCOMPARE(busy.at(0).at(0).toBool(), true);
  QCOMPARE(busy.at(1).at(0).toBool(), false);
}

void OperationLockTest::ownerDisabledControlStaysDisabled() {
  OperationLock& lock = *lock_;
  auto* control = new QPushButton(window_.get());
  control->setEnabled(false);
  lock.Guard(control, create_, During::AnyRun);
  { const auto run = lock.TryBegin(check_); }
  // Enabling all guarded controls when the run ends would fail here: the lock has to remember
  // which ones it disabled itself.
  QVERIFY(!control->isEnabled());
}

QTEST_MAIN(OperationLockTest)
#include "test_operation_lock.moc"
