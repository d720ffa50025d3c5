// sfvdesk: the desktop program.
#include "app_title.h"
#include "desk_application.h"
#include "fonts.h"
#include "mainform.h"
#include "message_pump.h"
#include "qt_dialog_service.h"
#include "qt_web_opener.h"

int main(int argc, char** argv) {
  using namespace zelvo::desk;
  DeskApplication app(argc, argv);
  // The title names the program; the window and error boxes use it as caption.
  DeskApplication::setApplicationName(QStringLiteral("sfvdesk"));
  DeskApplication::setApplicationVersion(QStringLiteral("1.2"));
  RegisterFontSubstitutes();

  QtDialogService dialogs;
  QtWebOpener web;
  MessagePump pump;
  app.SetErrorBoxes(&dialogs);

  Tmainform mainform({dialogs, web, pump});
  dialogs.SetOwnerWindow(&mainform);
  mainform.show();
  return DeskApplication::exec();
}
