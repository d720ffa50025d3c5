// What screen readers see of the program's own widgets: the main window as a
// frame, the status panes' text and caret, the progress bars' values, and the
// command labels and the banner as things to press.
#pragma once

class QWidget;
class QString;

namespace zelvo::desk {

// Makes Qt build these interfaces; calls after the first do nothing.
void InstallAccessibleInterfaces();

// Gives `control` the name screen readers call it by. A drop-down list is
// called by its chosen entry on Linux and by the label it is the buddy of, so
// it gets a hidden label of that name as well.
void NameControl(QWidget* control, const QString& name);

}  // namespace zelvo::desk
