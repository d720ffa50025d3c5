// Writes a long run's lines to a status pane, but lays them out only when the
// window is about to handle events: a line that a later one replaces before
// then (the "Processing" line of a small file) never reaches the pane, and a
// burst of lines costs one edit and one scroll. Whenever events run, the pane
// shows exactly what writing each line at once would show.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

namespace zelvo::desk {

class StatusPaneWriter {
 public:
  explicit StatusPaneWriter(QPlainTextEdit* pane) : pane_(pane) {}
  ~StatusPaneWriter() { Flush(); }
  StatusPaneWriter(const StatusPaneWriter&) = delete;
  StatusPaneWriter& operator=(const StatusPaneWriter&) = delete;

  // AddStatusLine.
  void Add(const QString& line) { pending_ << line; }
  // Deletes the last line, then adds `line`.
  void ReplaceLast(const QString& line);
  // Puts the held lines into the pane.
  void Flush();
  // Removes every line, held and shown (ClearStatus).
  void Clear();

 private:
  QPlainTextEdit* pane_;
  QStringList pending_;
};

}  // namespace zelvo::desk
