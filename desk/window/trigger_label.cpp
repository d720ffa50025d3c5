#include "window/trigger_label.h"

#include <QKeyEvent>

namespace zelvo::desk {

TriggerLabel::TriggerLabel(QAccessible::Role role, QWidget* parent) : QLabel(parent), role_(role) {}

void TriggerLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool chooses = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                       key == Qt::Key_Select;
  if (!chooses || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QLabel::keyPressEvent(event);
    return;
  }
  // A held key chooses once.
  if (!event->isAutoRepeat()) Trigger();
  event->accept();
}

}  // namespace zelvo::desk
