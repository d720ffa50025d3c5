// Status panes: read-only, multi-line, no wrap, white "Courier New" on navy;
// a line wider than the pane is reached by a horizontal scroll bar, shown
// only while one is.
//
// A pane of a long run holds a line for each file, a million of them at
// times, so it keeps its text as UTF-8 in blocks of its own (a quarter of what
// a text document holds for it) and lays out only the rows in view. It looks
// and behaves as a read-only QPlainTextEdit without wrap: the mouse selects,
// Ctrl+A and Ctrl+C select and copy, the keys and the wheel scroll, and a new
// line scrolls the end into view.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <QTextOption>
#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <string>
#include <utility>

class QMenu;
class QTextLayout;

namespace zelvo::desk {

class StatusPane : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit StatusPane(QWidget* parent = nullptr);

  bool isReadOnly() const { return true; }
  QTextOption::WrapMode wordWrapMode() const { return QTextOption::NoWrap; }

  // The text as a text edit holds it: the lines (blocks) joined by line feeds.
  QString toPlainText() const;
  void setPlainText(const QString& text);
  void clear();
  // The blocks; a pane written by AddStatusLine ends in an empty one.
  qsizetype blockCount() const { return static_cast<qsizetype>(starts_.size()); }
  QString blockText(qsizetype block) const;
  // Where `block` is drawn, in the viewport's coordinates.
  QRect blockRect(qsizetype block) const;

  // Appends each of `lines` as a line with its end (after ending an open last
  // line), drops the selection and scrolls to the end.
  void appendLines(const QStringList& lines);
  // Removes the last line (or the open text behind the last line end).
  void deleteLastLine();

  // The text as screen readers address it: UTF-16 offsets into toPlainText(),
  // line feeds included.
  qsizetype characterCount() const { return utf16_size_; }
  QString textBetween(qsizetype from, qsizetype to) const;
  // The caret (the selection's moving end) and the selection, as offsets.
  qsizetype caretOffset() const { return OffsetOf(position_); }
  qsizetype anchorOffset() const { return OffsetOf(anchor_); }
  void selectOffsets(qsizetype anchor, qsizetype position);
  // The line holding `offset`, as offsets of its first character and of its end.
  std::pair<qsizetype, qsizetype> lineAround(qsizetype offset) const;
  // Where the character at `offset` is drawn, and the offset drawn at `point`
  // (viewport coordinates); -1 where there is none.
  QRect characterRect(qsizetype offset) const;
  qsizetype offsetAt(const QPoint& point) const;
  // Scrolls so that the line holding `offset` is in view.
  void scrollToOffset(qsizetype offset);

  bool hasSelection() const { return anchor_ != position_; }
  QString selectedText() const;
  void selectAll();
  void copy() const;
  // Copy and Select All, as a read-only text edit offers them.
  QMenu* createStandardContextMenu(const QPoint& at);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A place in the text: a block and a UTF-16 column in it.
  struct Place {
    qsizetype block = 0;
    qsizetype column = 0;
    auto operator<=>(const Place&) const = default;
  };

  void AppendText(const QString& text);
  // The width `block` is drawn in; for a fixed-pitch font and an ASCII line,
  // its length times one character's (nothing laid out).
  qreal BlockWidth(qsizetype block) const;
  // Counts the widths of blocks [from, to) in (or out of) widths_.
  void CountWidths(qsizetype from, qsizetype to, int change);
  // How far the rows are scrolled to the left, in pixels.
  int LeftScroll() const;
  QString TextBetween(Place from, Place to) const;
  qsizetype OffsetOf(Place place) const;
  Place PlaceOf(qsizetype offset) const;
  // The first offset of `block`.
  qsizetype BlockOffset(qsizetype block) const;
  // Tells screen readers of text put in or taken out at `offset`, and of the caret.
  void AnnounceInserted(qsizetype offset, const QString& text);
  void AnnounceRemoved(qsizetype offset, const QString& text);
  qsizetype BlockEnd(qsizetype block) const;
  void LayOut(QTextLayout& layout) const;
  Place PlaceAt(const QPoint& point) const;
  void SetSelection(Place anchor, Place position);
  void UpdateFont();
  void UpdateScrollBar();
  void ScrollToEnd();
  void ClampSelection();
  void CopyTo(int mode) const;

  // The UTF-8 text; starts_[i] is where block i begins, block i > 0 right
  // behind a line feed. Deques grow without copying what they hold.
  std::deque<char> text_;
  std::deque<qsizetype> starts_{0};
  // The text's length in UTF-16 units; equal to text_.size() while it is all ASCII.
  qsizetype utf16_size_ = 0;
  Place anchor_;
  Place position_;
  bool selecting_ = false;
  qreal row_height_ = 1;
  qreal ascent_ = 0;
  // A fixed-pitch font's advance (0 when it is not fixed-pitch).
  qreal fixed_advance_ = 0;
  // How many blocks are drawn in each width (whole pixels, rounded up): the
  // widest one is the last, and a removed line is counted out.
  std::map<int, qsizetype> widths_;
};

// An offset as screen readers count it (in int); a pane never holds 2^31 characters in practice.
inline int ToAccessibleOffset(qsizetype offset) {
  return static_cast<int>(std::clamp<qsizetype>(offset, INT_MIN, INT_MAX));
}

// A status pane at the given place, in the status-log style.
StatusPane* MakeStatusPane(QWidget* parent, int left, int top, int width, int height);

// Appends `text` (may be empty) as a new last line and scrolls to the end.
void AddStatusLine(StatusPane* pane, const QString& text);
// Appends each line in turn as AddStatusLine does, in one edit and one scroll.
void AddStatusLines(StatusPane* pane, const QStringList& lines);
// Removes every line.
void ClearStatus(StatusPane* pane);
// Removes the last line (a mode replaces its "Processing" line this way).
void DeleteLastStatusLine(StatusPane* pane);
// The lines of the pane, for tests and readers.
QStringList StatusLines(const StatusPane* pane);

// The first `characters` characters of `text` (a character outside the basic
// plane counts as one and is never split): how much of a name a pane shows.
QString LeftCharacters(const QString& text, int characters);

}  // namespace zelvo::desk
