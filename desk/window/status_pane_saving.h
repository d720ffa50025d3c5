// "Save as..." for the status panes: their context menu (Qt's own Copy and
// Select All, then "Save as...") writes the pane's lines to a file the user
// names, the file put in place whole or not at all.
#pragma once

#include <QString>

class QMenu;
class QPoint;

namespace zelvo::desk {

class DialogService;
class StatusPane;

// Gives `pane` the context menu with "Save as..."; boxes and errors go through `dialogs`.
void OfferStatusPaneSaving(StatusPane* pane, DialogService& dialogs);

// The menu the pane shows at `at` (its viewport's coordinates); the caller owns it.
QMenu* StatusPaneMenu(StatusPane* pane, const QPoint& at, DialogService& dialogs);

// Asks for a file name and writes the pane's lines there, each ended by a
// line feed, in UTF-8. Throws FileError when the file cannot be written (an
// older file of that name then stays as it was).
void SaveStatusPane(const StatusPane* pane, DialogService& dialogs);

}  // namespace zelvo::desk
