// The application object. Handlers run through RunHandler; as a backstop an
// error that escapes any other event delivery is shown the same way, so Qt
// never sees an exception.
#pragma once

#include <QApplication>

#include "window/dialog_service.h"

namespace zelvo::desk {

class DeskApplication : public QApplication {
 public:
  DeskApplication(int& argc, char** argv);

  // Where escaped errors are shown; without one they are dropped.
  void SetErrorBoxes(DialogService* dialogs) { dialogs_ = dialogs; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  DialogService* dialogs_ = nullptr;
};

}  // namespace zelvo::desk
