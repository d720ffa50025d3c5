#include "app/desk_builder.h"

#include <QCoreApplication>
#include <QIcon>

#include "modes/check_release_mode.h"
#include "modes/check_single_mode.h"
#include "modes/create_mode.h"
#include "platform/desktop_bus.h"
#include "platform/file_association.h"
#include "platform/file_manager_actions.h"
#include "platform/tray_icon.h"
#include "platform/web_opener.h"
#include "window/app_title.h"
#include "window/run_progress.h"

namespace zelvo::desk {
namespace {

// The runs' reports, told to the desktop over the session bus.
class BusRunReports : public RunProgressSink {
 public:
  explicit BusRunReports(DesktopBus& bus) : bus_(bus) {}
  void ShowProgress(double fraction) override { bus_.ShowLauncherProgress(fraction); }
  void HideProgress() override { bus_.HideLauncherProgress(); }
  void NotifyRunEnd(const QString& summary) override { bus_.Notify(kApplicationTitle, summary); }

 private:
  DesktopBus& bus_;
};

// The tray icon: added once the window is built, tip "Zelvo v1.2", a left
// click brings the minimised window back.
TFoolTrayIcon* BuildTrayIcon(Tmainform& window, TrayBackend* backend, MessagePump& pump) {
  auto* icon = new TFoolTrayIcon(&window, backend, [&pump] { pump.Pump(); });
  icon->setObjectName(QStringLiteral("TrayIcon"));
  icon->SetCycleInterval(0);
  icon->SetHint(kApplicationTitle);
  icon->SetShowHint(true);
  // The icon at 32 x 32 and at twice that for screens of twice the density.
  QIcon picture(QStringLiteral(":/art/tray_icon.png"));
  picture.addFile(QStringLiteral(":/art/tray_icon@2x.png"));
  icon->SetIcon(picture);
  icon->SetIconIndex(0);
  icon->SetMinimizeToTray(true);
  icon->OnClick = [&window](QObject*) { window.Guarded([&window] { window.TrayIconClick(); }); };
  icon->Loaded();
  window.SetTrayRestore([icon] { icon->RestoreMainWindow(); });
  return icon;
}

}  // namespace

Desk BuildDesk(DeskServices services) {
  Desk desk;
  WebOpener& web = services.web;
  desk.window = std::make_unique<Tmainform>(WindowServices{
      .dialogs = services.dialogs,
      .pump = services.pump,
      .open_web_page = [&web](const QUrl& url) { web.Open(url); },
      .run_reports = services.desktop_bus != nullptr
                         ? std::make_shared<BusRunReports>(*services.desktop_bus)
                         : nullptr,
  });
  Tmainform& window = *desk.window;
  desk.tray_icon = BuildTrayIcon(window, services.tray, services.pump);

  // The mode controllers, children of the window.
  desk.create = new CreateMode(window);
  desk.check_release = new CheckReleaseMode(window);
  desk.check_single = new CheckSingleMode(window);

  StartUpSettings start_up;
  start_up.register_file_type = [] {
    const QString program = QCoreApplication::applicationFilePath();
    const XdgFolders folders = XdgFolders::FromEnvironment();
    RegisterSfvFileType(program, folders);
    return AddFileManagerActions(program, folders);
  };
  start_up.unregister_file_type = [] { UnregisterSfvFileType(XdgFolders::FromEnvironment()); };
  // The viewer's "Perform SFV Check" runs the check-release mode.
  start_up.check_release = [mode = desk.check_release](const QByteArray& sfv_path) {
    mode->StartCheck(sfv_path);
  };
  start_up.create_from = [mode = desk.create](const QList<QByteArray>& paths) {
    mode->StartWithPaths(paths);
  };
  start_up.check_files = [mode = desk.check_single](const QList<QByteArray>& paths) {
    mode->StartWithTargets(paths);
  };
  window.SetStartUp(std::move(start_up));
  return desk;
}

}  // namespace zelvo::desk
