#include "window/status_pane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "window/colors.h"
#include "window/fonts.h"

namespace zelvo::desk {

// Every line is stored with its line end, so the document always ends in an
// empty block (where the caret rests) and an empty line is a real line.

QPlainTextEdit* MakeStatusPane(QWidget* parent, int left, int top, int width, int height) {
  auto* pane = new QPlainTextEdit(parent);
  pane->setGeometry(left, top, width, height);
  pane->setReadOnly(true);
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setFrameShape(QFrame::NoFrame);
  pane->setFont(PixelFont(QStringLiteral("Courier New"), 11));
  // A log is never undone: without an undo stack its edits cost no memory and no copies.
  pane->setUndoRedoEnabled(false);
  SetColorInAllGroups(pane, QPalette::Base, kNavy);
  SetColorInAllGroups(pane, QPalette::Text, Qt::white);
  return pane;
}

void AddStatusLine(QPlainTextEdit* pane, const QString& text) {
  AddStatusLines(pane, QStringList{text});
}

void AddStatusLines(QPlainTextEdit* pane, const QStringList& lines) {
  if (lines.isEmpty()) return;
  QTextCursor cursor(pane->document());
  cursor.movePosition(QTextCursor::End);
  // One edit: the layout is updated once, not once per step.
  cursor.beginEditBlock();
  for (const QString& text : lines) {
    if (!pane->document()->lastBlock().text().isEmpty()) cursor.insertBlock();
    cursor.insertText(text);
    cursor.insertBlock();
  }
  cursor.endEditBlock();
  // The caret goes behind the new line, as after typing it, and the end is shown.
  pane->moveCursor(QTextCursor::End);
  pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void ClearStatus(QPlainTextEdit* pane) {
  pane->clear();
}

void DeleteLastStatusLine(QPlainTextEdit* pane) {
  QTextDocument* document = pane->document();
  QTextBlock last = document->lastBlock();
  QTextCursor cursor(document);
  if (last.text().isEmpty()) {
    QTextBlock line = last.previous();
    if (!line.isValid()) return;  // no lines
    cursor.setPosition(line.position());
  } else if (last.previous().isValid()) {
    // A last line without its line end (text set directly): take the break before it.
    cursor.setPosition(last.position() - 1);
  } else {
    cursor.setPosition(0);
  }
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

QStringList StatusLines(const QPlainTextEdit* pane) {
  QStringList lines;
  for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

QString LeftCharacters(const QString& text, int characters) {
  qsizetype end = 0;
  for (int counted = 0; end < text.size() && counted < characters; ++counted) {
    end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
  }
  return text.left(end);
}

}  // namespace zelvo::desk
