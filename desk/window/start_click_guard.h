// A start button whose run puts an Abort control under the pointer (a second
// button in the same place, or the same button with the caption "Abort") must
// not let the second click of a double-click abort the run the first click
// started. GuardStartClicks makes the second click of any double-click on the
// given buttons count for nothing: a double-click there is one click.
//
// Apply it to the start button and to its abort button, e.g.
//   GuardStartClicks({CreateSFVnow, AbortButton1});
//   GuardStartClicks({ChA_CheckNow});  // a start button that becomes "Abort"
#pragma once

#include <QAbstractButton>
#include <initializer_list>

namespace zelvo::desk {

void GuardStartClicks(std::initializer_list<QAbstractButton*> buttons);

}  // namespace zelvo::desk
