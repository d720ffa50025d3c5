// Where the notification-area icon is made, on a session bus of the test's own
// (dbus-run-session): a StatusNotifierWatcher of the test's, on its own
// connection and thread, reports a host or none; the program looks for one
// only off X11, and makes its icon only where it finds one. (The icon with a
// host, the StatusNotifierItem way, needs a real desktop platform: the Wayland
// end-to-end test.)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QtTest>
#include <memory>

#include "platform/notification_area.h"
#include "platform/qt_tray_backend.h"

using zelvo::desk::NotificationAreaCanExist;
using zelvo::desk::QtTrayBackend;
using zelvo::desk::StatusNotifierHostOn;
using zelvo::desk::TrayNotifyData;
using zelvo::desk::TrayRequest;

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// An icon and a tip to add (Qt warns of an icon without a picture).
TrayNotifyData Data() {
  QPixmap picture(32, 32);
  picture.fill(Qt::cyan);
  return {QIcon(picture), QStringLiteral("tip")};
}

}  // namespace

// The watcher's object; its calls are answered in the watcher's thread, as the
// program's own calls block the test's thread.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(int ProtocolVersion READ version)

 public:
  explicit FakeWatcher(bool host) : host_(host) {}
  bool host() const { return host_; }
  QStringList items() const { return {}; }
  int version() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString&) {}
  void RegisterStatusNotifierHost(const QString&) {}

 private:
  bool host_;
};

// A watcher on the session bus for its lifetime.
class WatcherOnBus {
 public:
  explicit WatcherOnBus(bool host) : watcher_(new FakeWatcher(host)) {
    thread_.start();
    watcher_->moveToThread(&thread_);
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(
                      QStringLiteral("/StatusNotifierWatcher"), watcher_,
                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                  connection_.registerService(kWatcher);
  }
  ~WatcherOnBus() {
    connection_.unregisterService(kWatcher);
    connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QMetaObject::invokeMethod(watcher_, &QObject::deleteLater);
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
  }
  WatcherOnBus(const WatcherOnBus&) = delete;
  WatcherOnBus& operator=(const WatcherOnBus&) = delete;
  bool registered() const { return registered_; }

 private:
  QThread thread_;
  FakeWatcher* watcher_;
  QDBusConnection connection_ =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
  bool registered_ = false;
};

class NotificationAreaTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void hostOnBus_data();
  void hostOnBus();
  void noIconWithoutHost();
};

void NotificationAreaTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    QSKIP("no session bus of the test's own: run under dbus-run-session");
  }
  QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void NotificationAreaTest::hostOnBus_data() {
  QTest::addColumn<int>("watcher");  // -1 none, 0 without a host, 1 with one
  QTest::addColumn<QString>("platform");
  QTest::addColumn<bool>("host");
  QTest::addColumn<bool>("can_exist");
  QTest::newRow("no watcher, Wayland") << -1 << "wayland" << false << false;
  QTest::newRow("no watcher, X11: Qt's own notification area") << -1 << "xcb" << false << true;
  QTest::newRow("a watcher without a host") << 0 << "wayland" << false << false;
  QTest::newRow("a watcher with a host") << 1 << "wayland" << true << true;
  QTest::newRow("a watcher with a host, X11") << 1 << "xcb" << true << true;
}

void NotificationAreaTest::hostOnBus() {
  QFETCH(int, watcher);
  QFETCH(QString, platform);
  QFETCH(bool, host);
  QFETCH(bool, can_exist);
  std::unique_ptr<WatcherOnBus> on_bus;
  if (watcher >= 0) {
    on_bus = std::make_unique<WatcherOnBus>(watcher == 1);
    QVERIFY(on_bus->registered());
  }
  QCOMPARE(StatusNotifierHostOn(QDBusConnection::sessionBus()), host);
  QCOMPARE(NotificationAreaCanExist(platform), can_exist);
}

// Off X11 without a host: no icon is made, so Qt's X11 fallback never warns, and
// minimising stays a plain minimise.
void NotificationAreaTest::noIconWithoutHost() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
  const WatcherOnBus on_bus(false);
  QVERIFY(on_bus.registered());
  QtTrayBackend backend;
  const TrayNotifyData data = Data();
  QVERIFY(!backend.Send(TrayRequest::Add, data));
  QVERIFY(!backend.IsAvailable());
  QVERIFY(backend.Send(TrayRequest::Modify, data));
  QVERIFY(backend.Send(TrayRequest::Delete, data));
}

QTEST_MAIN(NotificationAreaTest)
#include "test_notification_area.moc"
