// A label that does something when chosen: a command of the command strip or
// the banner link. A left click, Space or Enter while it has the focus, and a
// screen reader's Press all go through Trigger().
#pragma once

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>

namespace zelvo::desk {

class TriggerLabel : public QLabel {
  Q_OBJECT
 public:
  // `role` is how screen readers present it (a button, a link).
  TriggerLabel(QAccessible::Role role, QWidget* parent = nullptr);

  QAccessible::Role accessibleRole() const { return role_; }
  // The key that chooses it from anywhere in the window (told to screen readers).
  QKeySequence shortcut() const { return shortcut_; }
  void setShortcut(const QKeySequence& shortcut) { shortcut_ = shortcut; }

  void Trigger() { emit triggered(); }

 signals:
  void triggered();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QAccessible::Role role_;
  QKeySequence shortcut_;
};

}  // namespace zelvo::desk
