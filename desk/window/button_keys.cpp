#include "window/button_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace zelvo::desk {
namespace {

bool IsPressKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
         key == Qt::Key_Select;
}

class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPressKey(key->key())) return false;
    if (key->isAutoRepeat()) return true;  // a held key presses once
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Enter presses the button when it goes down, as the button's own
    // default handling would for a default button.
    if (type == QEvent::KeyPress && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
};

}  // namespace

void InstallButtonKeys(QObject* owner) {
  qApp->installEventFilter(new ButtonKeys(owner));
}

bool HoldsFocus(const QWidget* widget) {
  return widget->window()->focusWidget() == widget;
}

}  // namespace zelvo::desk
