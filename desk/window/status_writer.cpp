#include "window/status_writer.h"

#include "window/status_pane.h"

namespace zelvo::desk {

void StatusPaneWriter::ReplaceLast(const QString& line) {
  if (pending_.isEmpty()) {
    DeleteLastStatusLine(pane_);
  } else {
    pending_.removeLast();
  }
  pending_ << line;
}

void StatusPaneWriter::Clear() {
  pending_.clear();
  ClearStatus(pane_);
}

void StatusPaneWriter::Flush() {
  if (pending_.isEmpty()) return;
  AddStatusLines(pane_, pending_);
  pending_.clear();
}

}  // namespace zelvo::desk
