#include "window/start_click_guard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>

namespace zelvo::desk {
namespace {

// The window system reports the second press of a double-click as a
// double-click event (same place, within the double-click time, whatever
// widget got the first press). A button takes it for a press, so dropping it
// leaves the release that follows without a press: no click.
class SecondClickFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void GuardStartClicks(std::initializer_list<QAbstractButton*> buttons) {
  for (QAbstractButton* button : buttons) {
    button->installEventFilter(new SecondClickFilter(button));
  }
}

}  // namespace zelvo::desk
