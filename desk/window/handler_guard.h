// Every event handler runs through RunHandler: an error that escapes it ends
// that handler and is shown in the owned error box; the program goes on. Qt
// must never see an exception, so this wraps handlers run inside pumps too.
#pragma once

#include <QString>
#include <functional>

#include "window/dialog_service.h"

namespace zelvo::desk {

// Thrown by a pump of a run when the program is closing (its window closed or
// an exit signal came): it ends the running handler at once, and on its way
// out the run removes its temporary files. No box is shown for it.
struct ProgramClosing {};

// The error's text with a full stop added when its last character sorts after '.'.
QString WithFullStop(const QString& text);

// The text of the exception being handled; call it inside a catch block only.
QString CurrentErrorText();

// Runs `handler`; on an exception shows WithFullStop(what()) through `dialogs`
// (ProgramClosing ends the handler without a box).
void RunHandler(DialogService& dialogs, const std::function<void()>& handler);

}  // namespace zelvo::desk
