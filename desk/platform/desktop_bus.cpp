#include "platform/desktop_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace zelvo::desk {
namespace {

// An element of an object path holds letters, digits and '_' only.
QString PathElement(const QString& name) {
  QString element = name;
  for (QChar& c : element) {
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80)) c = u'_';
  }
  return element;
}

}  // namespace

DesktopBus::DesktopBus(QString desktop_id, QString app_name, QString icon_name)
    : desktop_id_(std::move(desktop_id)),
      app_name_(std::move(app_name)),
      icon_name_(std::move(icon_name)),
      launcher_path_(QStringLiteral("/com/canonical/unity/launcherentry/") +
                     PathElement(desktop_id_)) {}

void DesktopBus::ShowLauncherProgress(double fraction) {
  UpdateLauncher(true, fraction);
}

void DesktopBus::HideLauncherProgress() {
  UpdateLauncher(false, 0);
}

void DesktopBus::UpdateLauncher(bool visible, double fraction) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(
      launcher_path_, QStringLiteral("com.canonical.Unity.LauncherEntry"),
      QStringLiteral("Update"));
  QVariantMap properties{{QStringLiteral("progress-visible"), visible}};
  if (visible) properties.insert(QStringLiteral("progress"), fraction);
  update << QStringLiteral("application://%1.desktop").arg(desktop_id_) << properties;
  bus.send(update);
}

void DesktopBus::Notify(const QString& title, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), desktop_id_}};
  // Sent without waiting: the answer (the notification's id) is not needed,
  // and a missing notification server must not hold up the window.
  notify << app_name_ << 0u << icon_name_ << title << body << QStringList() << hints << -1;
  bus.send(notify);
}

}  // namespace zelvo::desk
