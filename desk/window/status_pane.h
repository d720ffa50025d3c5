// Status panes: read-only, multi-line, no wrap, white "Courier New" on navy.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace zelvo::desk {

// A status pane at the given place, in the status-log style.
QPlainTextEdit* MakeStatusPane(QWidget* parent, int left, int top, int width, int height);

// Appends `text` (may be empty) as a new last line and scrolls to the end.
void AddStatusLine(QPlainTextEdit* pane, const QString& text);
// Appends each line in turn as AddStatusLine does, in one edit and one scroll.
void AddStatusLines(QPlainTextEdit* pane, const QStringList& lines);
// Removes every line.
void ClearStatus(QPlainTextEdit* pane);
// Removes the last line (a mode replaces its "Processing" line this way).
void DeleteLastStatusLine(QPlainTextEdit* pane);
// The lines of the pane, for tests and readers.
QStringList StatusLines(const QPlainTextEdit* pane);

// The first `characters` characters of `text` (a character outside the basic
// plane counts as one and is never split): how much of a name a pane shows.
QString LeftCharacters(const QString& text, int characters);

}  // namespace zelvo::desk
