#include "window/handler_guard.h"

#include <exception>
#include <optional>

namespace zelvo::desk {

QString WithFullStop(const QString& text) {
  if (!text.isEmpty() && text.back() > QChar(u'.')) return text + u'.';
  return text;
}

QString CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

void RunHandler(DialogService& dialogs, const std::function<void()>& handler) {
  std::optional<QString> error;
  try {
    handler();
  } catch (const ProgramClosing&) {
    return;
  } catch (...) {
    error = CurrentErrorText();
  }
  // The box runs its own event loop: show it outside the catch block, so no
  // exception is in flight while other handlers run.
  if (error) dialogs.ShowErrorBox(WithFullStop(*error));
}

}  // namespace zelvo::desk
