// The composition root of sfvdesk: builds the main window, its three modes and
// the notification-area icon over the services it is given, and hands the
// window the few entries it calls outside itself (the banner's web page, the
// registration, a check started from the viewer, the tray's restore, the runs'
// reports to the desktop).
// main() and the widget tests build the program through it alike.
#pragma once

#include <memory>

#include "window/mainform.h"

namespace zelvo::desk {

class CheckReleaseMode;
class CheckSingleMode;
class CreateMode;
class DesktopBus;
class DialogService;
class MessagePump;
class TFoolTrayIcon;
class TrayBackend;
class WebOpener;

// What the program needs from outside; main() passes the real ones, tests fakes.
struct DeskServices {
  DialogService& dialogs;
  WebOpener& web;
  MessagePump& pump;
  // The notification area; none: minimising leaves the window on the taskbar.
  TrayBackend* tray = nullptr;
  // The session bus for the runs' progress on the launcher and their end as a
  // notification; none: the runs report only in the window.
  DesktopBus* desktop_bus = nullptr;
};

// The built program. The window owns the other pieces (they are its children,
// found with findChild too), so they end with it.
struct Desk {
  std::unique_ptr<Tmainform> window;
  TFoolTrayIcon* tray_icon = nullptr;
  CreateMode* create = nullptr;
  CheckReleaseMode* check_release = nullptr;
  CheckSingleMode* check_single = nullptr;
};

// The services must outlive the window.
Desk BuildDesk(DeskServices services);

}  // namespace zelvo::desk
