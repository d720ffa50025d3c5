#include "window/desk_application.h"

#include <optional>

#include "window/handler_guard.h"

namespace zelvo::desk {

DeskApplication::DeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DeskApplication::notify(QObject* receiver, QEvent* event) {
  std::optional<QString> error;
  try {
    return QApplication::notify(receiver, event);
  } catch (const ProgramClosing&) {
    return false;
  } catch (...) {
    error = CurrentErrorText();
  }
  if (dialogs_ != nullptr) dialogs_->ShowErrorBox(WithFullStop(*error));
  return false;
}

}  // namespace zelvo::desk
