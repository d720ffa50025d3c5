// sfvdesk: the desktop program.
#include <cstdio>

#include "app/console_reply.h"
#include "app/desk_builder.h"
#include "platform/desktop_bus.h"
#include "platform/qt_tray_backend.h"
#include "platform/qt_web_opener.h"
#include "platform/tray_icon.h"
#include "window/app_title.h"
#include "window/desk_application.h"
#include "window/exit_signals.h"
#include "window/fonts.h"
#include "window/fs_path.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/qt_dialog_service.h"
#include "window/sfv_viewer.h"
#include "window/startup_args.h"
#include "zelvo/version.h"

int main(int argc, char** argv) {
  using namespace zelvo::desk;
  // Before the application object, which needs a display.
  if (const auto reply = ConsoleReply(argc, argv)) {
    std::fputs(reply->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  DeskApplication app(argc, argv);
  const QByteArray start_directory = CurrentFsDirectory();
  // The title "Zelvo v1.2" (app_title.h) captions the main window and the error
  // boxes. It is not made Qt's display name: Qt would append that to the caption
  // of every other box on X11.
  DeskApplication::setApplicationName(QStringLiteral("sfvdesk"));
  DeskApplication::setApplicationVersion(QStringLiteral(ZELVO_VERSION));
  // Docks and task managers tie the window to its launcher by this name.
  DeskApplication::setDesktopFileName(QStringLiteral(ZELVO_DESKTOP_ID));
  RegisterFontSubstitutes();

  QtDialogService dialogs;
  QtWebOpener web;
  MessagePump pump;
  QtTrayBackend tray;  // outlives the window, whose icon it removes at the end
  DesktopBus desktop_bus(QStringLiteral(ZELVO_DESKTOP_ID), QStringLiteral("Zelvo"),
                         QStringLiteral(ZELVO_ICON_NAME));
  app.SetErrorBoxes(&dialogs);

  const Desk desk = BuildDesk({dialogs, web, pump, &tray, &desktop_bus});
  Tmainform& mainform = *desk.window;
  dialogs.SetOwnerWindow(&mainform);
  StartUpSettings start_up;
  // The arguments' own bytes (Qt has taken its options out of argv by now): a
  // file name that is not UTF-8 does not survive QCoreApplication::arguments().
  for (int i = 1; i < argc; ++i) start_up.arguments << QByteArray(argv[i]);
  start_up.start_directory = start_directory;
  mainform.SetStartUp(std::move(start_up));  // keeps the entries BuildDesk set
  // The viewer's "Exit": the program ends once control is back in the event loop.
  QObject::connect(mainform.Form2, &TForm2::terminateRequested, &app,
                   [] { DeskApplication::exit(0); });
  DeskApplication::setWindowIcon(mainform.windowIcon());  // the boxes carry it too
  const ExitSignals exit_signals(&mainform);
  if (desk.tray_icon->ShowMainForm()) mainform.show();
  return DeskApplication::exec();
}
