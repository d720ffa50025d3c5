// What sfvdesk tells the desktop over the session bus: a progress on its
// launcher (com.canonical.Unity.LauncherEntry, read by Plasma's task manager
// and the common docks) and desktop notifications
// (org.freedesktop.Notifications). Nothing waits for an answer, and without a
// session bus every call does nothing.
#pragma once

#include <QString>

namespace zelvo::desk {

class DesktopBus {
 public:
  // `desktop_id`: the program's desktop entry without ".desktop"; `app_name`
  // and `icon_name`: who the notifications come from.
  DesktopBus(QString desktop_id, QString app_name, QString icon_name);

  // Shows `fraction` (0..1) on the launcher's progress bar.
  void ShowLauncherProgress(double fraction);
  // Takes the launcher's progress bar away.
  void HideLauncherProgress();
  // A notification with `title` and `body`.
  void Notify(const QString& title, const QString& body);

 private:
  void UpdateLauncher(bool visible, double fraction);

  QString desktop_id_;
  QString app_name_;
  QString icon_name_;
  QString launcher_path_;
};

}  // namespace zelvo::desk
