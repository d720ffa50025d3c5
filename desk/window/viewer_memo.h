// The viewer's memo: a word-wrapped, editable text pane that shows any text up
// to the viewer's capacity without freezing.
//
// The pane's cost is per paragraph: laying one out with word wrap costs time
// that grows faster than its length (and a key stroke lays it out again), and
// each paragraph costs time and memory of its own. So the text is shown in
// paragraphs of about 40 screen rows: a long line is cut into pieces of whole
// rows (the wrapped look stays), and short lines share a paragraph, broken by
// line separators. Wherever the text leaves the pane (copy, drag, Text()) the
// pieces are joined and the separators are line ends again.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;

namespace zelvo::desk {

class ViewerMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ViewerMemo(QWidget* parent = nullptr);

  // Replaces the pane's text; lines end at '\n'.
  void SetText(const QString& text);
  // The pane's text, long lines whole.
  QString Text() const;
  // The most characters kept in one paragraph (a whole number of rows of the
  // pane's width).
  int PieceLength() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;

 private:
  QString TextBetween(int start, int end) const;
};

}  // namespace zelvo::desk
