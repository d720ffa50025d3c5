// Whether the program's notification-area icon can have a place: Qt shows it
// either in the X11 notification area (xcb) or as a StatusNotifierItem, which
// needs a watcher on the session bus that reports a host (Plasma, GNOME with the
// AppIndicator extension). Elsewhere (Wayland without a host) Qt's X11 fallback
// only warns, so the icon is not made there.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace zelvo::desk {

// Whether a StatusNotifierWatcher is on `bus` and reports a registered host.
bool StatusNotifierHostOn(const QDBusConnection& bus);

// Whether a notification area can exist on the platform named `platform`
// (QGuiApplication::platformName()): on xcb always, elsewhere where the session
// bus has a StatusNotifierItem host.
bool NotificationAreaCanExist(const QString& platform);

}  // namespace zelvo::desk
