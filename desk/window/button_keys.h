// Keys on push buttons as users of the desktop expect them: Enter (either
// key) presses the focused push button, as Space does; the auto-repeat of a
// held key presses nothing more (a held Space or Enter must not start a run
// and then abort it).
#pragma once

#include <QObject>
#include <QWidget>

namespace zelvo::desk {

// Watches every key event of the application while `owner` lives.
void InstallButtonKeys(QObject* owner);

// Whether `widget` holds its window's keyboard focus (whether or not the window
// is active). A start button that turns into its Abort button asks this before
// it is disabled or hidden (which sends the focus on to another control), so
// the focus can move with it.
bool HoldsFocus(const QWidget* widget);

}  // namespace zelvo::desk
