// sfvdesk: the desktop program.
#include "platform/qt_web_opener.h"
#include "window/app_title.h"
#include "window/desk_application.h"
#include "window/exit_signals.h"
#include "window/fonts.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/qt_dialog_service.h"

int main(int argc, char** argv) {
  using namespace zelvo::desk;
  DeskApplication app(argc, argv);
  // The title "Zelvo v1.2" (app_title.h) captions the main window and the error
  // boxes. It is not made Qt's display name: Qt would append that to the caption
  // of every other box on X11.
  DeskApplication::setApplicationName(QStringLiteral("sfvdesk"));
  DeskApplication::setApplicationVersion(QStringLiteral("1.2"));
  RegisterFontSubstitutes();

  QtDialogService dialogs;
  QtWebOpener web;
  MessagePump pump;
  app.SetErrorBoxes(&dialogs);

  Tmainform mainform({dialogs, web, pump});
  dialogs.SetOwnerWindow(&mainform);
  DeskApplication::setWindowIcon(mainform.windowIcon());  // the boxes carry it too
  const ExitSignals exit_signals(&mainform);
  mainform.show();
  return DeskApplication::exec();
}
