#include "window/viewer_memo.h"

#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo::desk {
namespace {

// A paragraph that goes on the line of the one before it (no line end between them).
constexpr int kContinuesLine = 1;
// Rows per piece: laying out a piece of this size takes well under a millisecond.
constexpr int kRowsPerPiece = 40;

}  // namespace

ViewerMemo::ViewerMemo(QWidget* parent) : QPlainTextEdit(parent) {}

int ViewerMemo::PieceLength() const {
  // The width the text is wrapped to: the pane less its scroll bar and the
  // document's margins on both sides.
  const int scroll_bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                             ? 0
                             : verticalScrollBar()->sizeHint().width();
  const qreal width = contentsRect().width() - scroll_bar - 2 * document()->documentMargin();
  const qreal advance = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('x'));
  const int columns = advance > 0 ? std::max(1, static_cast<int>(std::floor(width / advance))) : 80;
  return columns * kRowsPerPiece;
}

void ViewerMemo::SetText(const QString& text) {
  const int piece = PieceLength();
  const int columns = std::max(1, piece / kRowsPerPiece);
  QString shown;
  shown.reserve(text.size() + 1);
  // Indexes of the paragraphs that continue a line, in ascending order.
  std::vector<int> continued;
  int paragraph = 0;
  int lines_in_paragraph = 0;  // lines (or a line's last piece) in the current paragraph
  qsizetype paragraph_chars = 0;
  qsizetype paragraph_rows = 0;
  auto new_paragraph = [&](bool continues) {
    shown += u'\n';
    ++paragraph;
    if (continues) continued.push_back(paragraph);
    lines_in_paragraph = 0;
    paragraph_chars = 0;
    paragraph_rows = 0;
  };
  const QStringView all(text);
  qsizetype start = 0;
  while (true) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    QStringView line = all.sliced(start, end - start);
    const qsizetype rows = std::max<qsizetype>(1, (line.size() + columns - 1) / columns);
    if (lines_in_paragraph > 0 &&
        (paragraph_rows + rows > kRowsPerPiece || paragraph_chars + line.size() + 1 > piece)) {
      new_paragraph(false);
    }
    if (lines_in_paragraph > 0) {
      shown += QChar::LineSeparator;
      ++paragraph_chars;
    }
    // A long line (it begins a paragraph): whole pieces in paragraphs of their
    // own, the rest goes on in the next.
    while (line.size() > piece) {
      qsizetype cut = piece;
      // Never between the two halves of a surrogate pair.
      if (line.at(cut - 1).isHighSurrogate()) --cut;
      shown += line.first(cut);
      line = line.sliced(cut);
      new_paragraph(true);
    }
    shown += line;
    ++lines_in_paragraph;
    paragraph_chars += line.size();
    paragraph_rows += std::max<qsizetype>(1, (line.size() + columns - 1) / columns);
    if (end == text.size()) break;
    start = end + 1;
  }
  setPlainText(shown);
  if (continued.empty()) return;
  QTextBlock block = document()->firstBlock();
  int index = 0;
  for (const int wanted : continued) {
    while (index < wanted && block.isValid()) {
      block = block.next();
      ++index;
    }
    if (block.isValid()) block.setUserState(kContinuesLine);
  }
}

QString ViewerMemo::TextBetween(int start, int end) const {
  QString text;
  QTextBlock block = document()->findBlock(start);
  const QTextBlock last = document()->findBlock(end);
  while (block.isValid()) {
    const int from = std::max(start, block.position()) - block.position();
    const int to = std::min(end, block.position() + block.length() - 1) - block.position();
    if (to > from) {
      const QString part = block.text().mid(from, to - from);
      for (const QChar c : part) text += c == QChar::LineSeparator ? QChar(u'\n') : c;
    }
    if (block == last) break;
    block = block.next();
    if (block.userState() != kContinuesLine) text += u'\n';
  }
  return text;
}

QString ViewerMemo::Text() const {
  return TextBetween(0, document()->characterCount() - 1);
}

QMimeData* ViewerMemo::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new QMimeData;
  data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
  return data;
}

}  // namespace zelvo::desk
