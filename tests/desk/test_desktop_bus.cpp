// A check run as the desktop sees it on a session bus of the test's own
// (dbus-run-session): a listener on its own connection records the launcher's
// Update signals and answers Notify as a notification server does. The run
// shows its progress on the launcher from 0 to the end, and its summary
// becomes a notification only when the window is hidden or minimised.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QtTest>
#include <memory>

#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "platform/desktop_bus.h"
#include "window/mainform.h"

using zelvo::desk::CheckReleaseMode;
using zelvo::desk::DesktopBus;
using zelvo::desk::testing::ModeTestWindow;
using zelvo::desk::testing::WriteFile;

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kSentinel = QStringLiteral("sentinel");

// A value of an a{sv} map, unwrapped from its variant.
QVariant Plain(const QVariant& value) {
  return value.userType() == qMetaTypeId<QDBusVariant>()
             ? qvariant_cast<QDBusVariant>(value).variant()
             : value;
}

struct LauncherUpdate {
  QString path;
  QString app_uri;
  QVariantMap properties;
};

struct Notification {
  QString app_name;
  QString summary;
  QString body;
  QVariantMap hints;
};

}  // namespace

// Listens on its own connection: the launcher's signals from any object, and
// the notification server's name and object.
class BusListener : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  bool Start() {
    return connection_.isConnected() && connection_.registerService(kNotifications) &&
           connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                      QDBusConnection::ExportAllSlots) &&
           connection_.connect(
               QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
               QStringLiteral("Update"), this, SLOT(OnUpdate(QString, QVariantMap, QDBusMessage)));
  }

  QList<LauncherUpdate> updates;
  QList<Notification> notifications;

 public slots:
  uint Notify(const QString& app_name, uint /*replaces_id*/, const QString& /*app_icon*/,
              const QString& summary, const QString& body, const QStringList& /*actions*/,
              const QVariantMap& hints, int /*expire_timeout*/) {
    notifications.append({app_name, summary, body, hints});
    return static_cast<uint>(notifications.size());
  }

 private slots:
  void OnUpdate(const QString& app_uri, const QVariantMap& properties,
                const QDBusMessage& message) {
    QVariantMap plain;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
      plain.insert(it.key(), Plain(it.value()));
    }
    updates.append({message.path(), app_uri, plain});
  }

 private:
  QDBusConnection connection_ =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener"));
};

class DesktopBusTest : public QObject, private ModeTestWindow {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void checkRunOnTheDesktop_data();
  void checkRunOnTheDesktop();

 private:
  std::unique_ptr<BusListener> listener_;
  std::unique_ptr<DesktopBus> bus_;
};

void DesktopBusTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    QSKIP("no session bus of the test's own: run under dbus-run-session");
  }
  listener_ = std::make_unique<BusListener>();
  QVERIFY(listener_->Start());
}

void DesktopBusTest::init() {
  listener_->updates.clear();
  listener_->notifications.clear();
  bus_ = std::make_unique<DesktopBus>(QStringLiteral(ZELVO_DESKTOP_ID), QStringLiteral("Zelvo"),
                                      QStringLiteral(ZELVO_ICON_NAME));
  QVERIFY(OpenWindow(QStringLiteral("bus"), bus_.get()));
}

void DesktopBusTest::cleanup() {
  CloseWindow();
  bus_.reset();
}

void DesktopBusTest::checkRunOnTheDesktop_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<bool>("notified");

  QTest::newRow("shown") << QStringLiteral("shown") << false;
  QTest::newRow("minimised") << QStringLiteral("minimised") << true;
  QTest::newRow("hidden to the tray") << QStringLiteral("hidden") << true;
}

void DesktopBusTest::checkRunOnTheDesktop() {
  QFETCH(QString, window);
  QFETCH(bool, notified);

  WriteFile(Path(QStringLiteral("good1.bin")), "123456789");
  WriteFile(Path(QStringLiteral("good2.bin")), "123456789");
  WriteFile(Path(QStringLiteral("bad.bin")), "abc");
  WriteFile(Path(QStringLiteral("set.sfv")),
            "; a comment\r\ngood1.bin CBF43926\r\ngood2.bin CBF43926\r\nbad.bin 00000000\r\n"
            "gone.bin 12345678\r\n");
  form_->show();
  if (window == QStringLiteral("minimised")) form_->showMinimized();
  if (window == QStringLiteral("hidden")) form_->hide();

  form_->findChild<CheckReleaseMode*>()->StartCheck(
      QFile::encodeName(Path(QStringLiteral("set.sfv"))));
  // Sent over the program's own connection after the run: once it is here, so
  // is everything the run sent.
  bus_->Notify(kSentinel, kSentinel);
  QTRY_VERIFY(!listener_->notifications.isEmpty() &&
              listener_->notifications.last().body == kSentinel);

  const QList<LauncherUpdate>& updates = listener_->updates;
  QVERIFY(updates.size() >= 2);
  double shown = 0;
  for (const LauncherUpdate& update : updates) {
    QVERIFY2(update.path.startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")),
             qPrintable(update.path));
    QCOMPARE(update.app_uri, QStringLiteral("application://" ZELVO_DESKTOP_ID ".desktop"));
    if (&update == &updates.last()) break;
    // While the run goes: shown, from 0, never going back, never past the whole.
    QCOMPARE(update.properties.value(QStringLiteral("progress-visible")), QVariant(true));
    const double progress = update.properties.value(QStringLiteral("progress")).toDouble();
    QVERIFY2(progress >= shown && progress <= 1.0, qPrintable(QString::number(progress)));
    if (&update == &updates.first()) QCOMPARE(progress, 0.0);
    shown = progress;
  }
  QCOMPARE(updates.last().properties.value(QStringLiteral("progress-visible")), QVariant(false));

  const qsizetype run_notes = listener_->notifications.size() - 1;  // without the sentinel
  QCOMPARE(run_notes, notified ? 1 : 0);
  if (notified) {
    const Notification& note = listener_->notifications.first();
    QCOMPARE(note.app_name, QStringLiteral("Zelvo"));
    QCOMPARE(note.summary, QStringLiteral("Zelvo v1.2"));
    QCOMPARE(note.body,
             QStringLiteral("[ 4 files processed ] - [ 2 good ] - [ 1 bad ] - [ 1 missing ]"));
    QCOMPARE(note.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral(ZELVO_DESKTOP_ID));
  }
}

QTEST_MAIN(DesktopBusTest)
#include "test_desktop_bus.moc"
