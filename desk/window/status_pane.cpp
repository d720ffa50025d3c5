#include "window/status_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "window/colors.h"
#include "window/fonts.h"

namespace zelvo::desk {
namespace {

// A text edit's document margin: left of every row, above the first and below the last.
constexpr int kMargin = 4;

bool IsWordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

StatusPane::StatusPane(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  UpdateFont();
}

QString StatusPane::toPlainText() const {
  std::string bytes(text_.begin(), text_.end());
  return QString::fromUtf8(bytes);
}

void StatusPane::setPlainText(const QString& text) {
  // The old text is built only for a screen reader: a long run's pane holds much.
  if (QAccessible::isActive() && !text_.empty()) AnnounceRemoved(0, toPlainText());
  text_.clear();
  starts_.assign(1, 0);
  utf16_size_ = 0;
  widths_.clear();
  AppendText(text);
  anchor_ = position_ = Place{};
  UpdateScrollBar();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  AnnounceInserted(0, text);
}

void StatusPane::clear() {
  setPlainText(QString());
}

qsizetype StatusPane::BlockEnd(qsizetype block) const {
  return block + 1 < blockCount() ? starts_[block + 1] - 1 : static_cast<qsizetype>(text_.size());
}

QString StatusPane::blockText(qsizetype block) const {
  if (block < 0 || block >= blockCount()) return QString();
  const std::string bytes(text_.begin() + starts_[block], text_.begin() + BlockEnd(block));
  return QString::fromUtf8(bytes);
}

void StatusPane::AppendText(const QString& text) {
  // The open last block grows: counted out, then in again with the new blocks.
  const qsizetype last = blockCount() - 1;
  CountWidths(last, last + 1, -1);
  const QByteArray bytes = text.toUtf8();
  text_.insert(text_.end(), bytes.begin(), bytes.end());
  utf16_size_ += text.size();
  // A line feed in the text begins a block, as in a text document.
  qsizetype at = static_cast<qsizetype>(text_.size()) - bytes.size();
  for (const char c : bytes) {
    ++at;
    if (c == '\n') starts_.push_back(at);
  }
  CountWidths(last, blockCount(), +1);
}

qreal StatusPane::BlockWidth(qsizetype block) const {
  const qsizetype begin = starts_[block];
  const qsizetype end = BlockEnd(block);
  if (begin == end) return 0;
  if (fixed_advance_ > 0 && std::all_of(text_.begin() + begin, text_.begin() + end,
                                        [](char c) { return c >= 0x20 && c < 0x7F; })) {
    return static_cast<qreal>(end - begin) * fixed_advance_;
  }
  QTextLayout layout(blockText(block), font());
  LayOut(layout);
  return layout.lineAt(0).naturalTextWidth();
}

void StatusPane::CountWidths(qsizetype from, qsizetype to, int change) {
  for (qsizetype block = from; block < to; ++block) {
    const int width = static_cast<int>(std::ceil(BlockWidth(block)));
    if (width == 0) continue;
    qsizetype& count = widths_[width];
    count += change;
    if (count <= 0) widths_.erase(width);
  }
}

int StatusPane::LeftScroll() const {
  return horizontalScrollBar()->value();
}

void StatusPane::appendLines(const QStringList& lines) {
  if (lines.isEmpty()) return;
  const qsizetype at = utf16_size_;
  const bool open_line = BlockEnd(blockCount() - 1) > starts_.back();
  if (open_line) AppendText(QStringLiteral("\n"));
  // In one piece: each new line is measured once.
  AppendText(lines.join(u'\n') + u'\n');
  // The caret goes behind the new line, as after typing it, and the end is shown.
  const Place end{blockCount() - 1, 0};
  anchor_ = position_ = end;
  ScrollToEnd();
  if (QAccessible::isActive()) {
    const QString inserted =
        (open_line ? QStringLiteral("\n") : QString()) + lines.join(u'\n') + u'\n';
    AnnounceInserted(at, inserted);
  }
}

void StatusPane::deleteLastLine() {
  const qsizetype last = blockCount() - 1;
  qsizetype cut = 0;
  if (starts_[last] == static_cast<qsizetype>(text_.size())) {
    if (last == 0) return;  // no lines
    cut = starts_[last - 1];
  } else if (last > 0) {
    // Open text behind the last line end (set directly): the line end goes with it.
    cut = starts_[last] - 1;
  }
  const QString removed = QString::fromUtf8(std::string(text_.begin() + cut, text_.end()));
  // The blocks from the one the cut falls in are counted again after it.
  const qsizetype first_cut =
      last > 0 && starts_[last] == static_cast<qsizetype>(text_.size()) ? last - 1 : last;
  CountWidths(first_cut, blockCount(), -1);
  text_.resize(cut);
  utf16_size_ -= removed.size();
  if (last > 0) starts_.pop_back();
  CountWidths(first_cut, blockCount(), +1);
  ClampSelection();
  UpdateScrollBar();
  viewport()->update();
  AnnounceRemoved(utf16_size_, removed);
}

void StatusPane::ClampSelection() {
  const auto clamp = [this](Place& place) {
    if (place.block >= blockCount()) place = Place{blockCount() - 1, 0};
    place.column = std::min(place.column, blockText(place.block).size());
  };
  clamp(anchor_);
  clamp(position_);
}

QString StatusPane::selectedText() const {
  return TextBetween(std::min(anchor_, position_), std::max(anchor_, position_));
}

QString StatusPane::textBetween(qsizetype from, qsizetype to) const {
  if (from >= to) return QString();
  return TextBetween(PlaceOf(from), PlaceOf(to));
}

QString StatusPane::TextBetween(Place from, Place to) const {
  if (from >= to) return QString();
  if (from.block == to.block) {
    return blockText(from.block).mid(from.column, to.column - from.column);
  }
  // Whole blocks in between, with their line ends, come as they are; the ends
  // are cut as UTF-16, so an offset inside a surrogate pair cuts it too.
  const std::string middle(text_.begin() + starts_[from.block + 1],
                           text_.begin() + starts_[to.block]);
  return blockText(from.block).mid(from.column) + u'\n' + QString::fromUtf8(middle) +
         blockText(to.block).left(to.column);
}

void StatusPane::selectAll() {
  const qsizetype last = blockCount() - 1;
  SetSelection(Place{}, Place{last, blockText(last).size()});
  CopyTo(QClipboard::Selection);
}

void StatusPane::CopyTo(int mode) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const auto which = static_cast<QClipboard::Mode>(mode);
  if (!hasSelection()) return;
  if (which == QClipboard::Selection && !clipboard->supportsSelection()) return;
  clipboard->setText(selectedText(), which);
}

void StatusPane::copy() const {
  CopyTo(QClipboard::Clipboard);
}

QMenu* StatusPane::createStandardContextMenu(const QPoint& /*at*/) {
  auto* menu = new QMenu(this);
  QAction* copy_action = menu->addAction(
      tr("&Copy") + u'\t' + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
  copy_action->setObjectName(QStringLiteral("edit-copy"));
  copy_action->setEnabled(hasSelection());
  connect(copy_action, &QAction::triggered, this, [this] { copy(); });
  menu->addSeparator();
  QAction* select_all =
      menu->addAction(tr("Select All") + u'\t' +
                      QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
  select_all->setObjectName(QStringLiteral("select-all"));
  select_all->setEnabled(!text_.empty());
  connect(select_all, &QAction::triggered, this, [this] { selectAll(); });
  return menu;
}

void StatusPane::SetSelection(Place anchor, Place position) {
  const bool moved = anchor != anchor_ || position != position_;
  anchor_ = anchor;
  position_ = position;
  viewport()->update();
  if (!moved || !QAccessible::isActive()) return;
  QAccessibleTextSelectionEvent selection(
      this, ToAccessibleOffset(OffsetOf(std::min(anchor_, position_))),
      ToAccessibleOffset(OffsetOf(std::max(anchor_, position_))));
  selection.setCursorPosition(ToAccessibleOffset(caretOffset()));
  QAccessible::updateAccessibility(&selection);
}

qsizetype StatusPane::BlockOffset(qsizetype block) const {
  // All ASCII: a byte is a UTF-16 unit.
  if (utf16_size_ == static_cast<qsizetype>(text_.size())) return starts_[block];
  qsizetype offset = 0;
  for (qsizetype before = 0; before < block; ++before) offset += blockText(before).size() + 1;
  return offset;
}

qsizetype StatusPane::OffsetOf(Place place) const {
  return BlockOffset(place.block) + place.column;
}

StatusPane::Place StatusPane::PlaceOf(qsizetype offset) const {
  offset = std::clamp<qsizetype>(offset, 0, utf16_size_);
  if (utf16_size_ == static_cast<qsizetype>(text_.size())) {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const qsizetype block = (after - starts_.begin()) - 1;
    return Place{block, offset - starts_[block]};
  }
  qsizetype start = 0;
  for (qsizetype block = 0; block < blockCount(); ++block) {
    const qsizetype length = blockText(block).size();
    if (offset <= start + length) return Place{block, offset - start};
    start += length + 1;
  }
  return Place{blockCount() - 1, 0};
}

void StatusPane::selectOffsets(qsizetype anchor, qsizetype position) {
  SetSelection(PlaceOf(anchor), PlaceOf(position));
}

std::pair<qsizetype, qsizetype> StatusPane::lineAround(qsizetype offset) const {
  const Place place = PlaceOf(offset);
  const qsizetype start = BlockOffset(place.block);
  const qsizetype end = start + blockText(place.block).size();
  // The line end belongs to its line.
  return {start, place.block + 1 < blockCount() ? end + 1 : end};
}

QRect StatusPane::characterRect(qsizetype offset) const {
  if (offset < 0 || offset >= utf16_size_) return QRect();
  const Place place = PlaceOf(offset);
  QTextLayout layout(blockText(place.block), font());
  LayOut(layout);
  const QTextLine line = layout.lineAt(0);
  const qreal left = line.cursorToX(static_cast<int>(place.column)) - LeftScroll();
  const qreal right = line.cursorToX(static_cast<int>(place.column) + 1) - LeftScroll();
  const QRect row = blockRect(place.block);
  return QRectF(left, row.top(), std::max<qreal>(right - left, 1), row.height()).toAlignedRect();
}

qsizetype StatusPane::offsetAt(const QPoint& point) const {
  if (!viewport()->rect().contains(point)) return -1;
  return OffsetOf(PlaceAt(point));
}

void StatusPane::scrollToOffset(qsizetype offset) {
  const qsizetype block = PlaceOf(offset).block;
  QScrollBar* bar = verticalScrollBar();
  if (block < bar->value()) {
    bar->setValue(ToAccessibleOffset(block));
  } else if (block >= bar->value() + bar->pageStep()) {
    bar->setValue(ToAccessibleOffset(block - bar->pageStep() + 1));
  }
}

void StatusPane::AnnounceInserted(qsizetype offset, const QString& text) {
  if (text.isEmpty() || !QAccessible::isActive()) return;
  QAccessibleTextInsertEvent inserted(this, ToAccessibleOffset(offset), text);
  QAccessible::updateAccessibility(&inserted);
  QAccessibleTextCursorEvent caret(this, ToAccessibleOffset(caretOffset()));
  QAccessible::updateAccessibility(&caret);
}

void StatusPane::AnnounceRemoved(qsizetype offset, const QString& text) {
  if (text.isEmpty() || !QAccessible::isActive()) return;
  QAccessibleTextRemoveEvent removed(this, ToAccessibleOffset(offset), text);
  QAccessible::updateAccessibility(&removed);
}

void StatusPane::UpdateFont() {
  QTextLayout probe(QStringLiteral(" "), font());
  LayOut(probe);
  row_height_ = std::max<qreal>(1, probe.lineAt(0).height());
  ascent_ = probe.lineAt(0).ascent();
  fixed_advance_ = QFontInfo(font()).fixedPitch() ? probe.lineAt(0).naturalTextWidth() : 0;
  // Every line's width is counted again in the new font.
  widths_.clear();
  CountWidths(0, blockCount(), +1);
  UpdateScrollBar();
  viewport()->update();
}

void StatusPane::LayOut(QTextLayout& layout) const {
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLeadingIncluded(true);
  line.setLineWidth(1e6);
  line.setPosition(QPointF(kMargin, 0));
  layout.endLayout();
}

void StatusPane::UpdateScrollBar() {
  // As a text edit: the last row carries the bottom margin; a page is the rows that fit whole.
  const qreal room = viewport()->height() - 2 - (row_height_ + kMargin);
  qsizetype fit = room < 0 ? 0 : 1 + static_cast<qsizetype>(std::floor(room / row_height_));
  fit = std::min(fit, blockCount());
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, static_cast<int>(std::min<qsizetype>(blockCount() - fit, INT_MAX)));
  bar->setPageStep(static_cast<int>(std::max<qsizetype>(fit, 1)));
  // Horizontally: only while a line is wider than the rows' room.
  const int widest = widths_.empty() ? 0 : widths_.rbegin()->first + 2 * kMargin;
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, widest - viewport()->width()));
  across->setPageStep(viewport()->width());
  across->setSingleStep(std::max(
      1, static_cast<int>(std::ceil(fixed_advance_ > 0 ? fixed_advance_ : row_height_ / 2))));
}

void StatusPane::ScrollToEnd() {
  UpdateScrollBar();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

QRect StatusPane::blockRect(qsizetype block) const {
  const qsizetype first = verticalScrollBar()->value();
  const qreal top = (first == 0 ? kMargin : 0) + static_cast<qreal>(block - first) * row_height_;
  return QRectF(0, top, viewport()->width(), row_height_).toAlignedRect();
}

StatusPane::Place StatusPane::PlaceAt(const QPoint& point) const {
  const qsizetype first = verticalScrollBar()->value();
  const qreal top = first == 0 ? kMargin : 0;
  qsizetype block = first + static_cast<qsizetype>(std::floor((point.y() - top) / row_height_));
  if (block < 0) return Place{};
  if (block >= blockCount()) {
    const qsizetype last = blockCount() - 1;
    return Place{last, blockText(last).size()};
  }
  QTextLayout layout(blockText(block), font());
  LayOut(layout);
  return Place{block, layout.lineAt(0).xToCursor(point.x() + LeftScroll())};
}

void StatusPane::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette colours = palette();
  const QPalette::ColorGroup group = colours.currentColorGroup();
  painter.setPen(colours.color(group, QPalette::Text));
  const Place from = std::min(anchor_, position_);
  const Place to = std::max(anchor_, position_);
  const qsizetype first = verticalScrollBar()->value();
  const qreal top = first == 0 ? kMargin : 0;
  const qreal left = -LeftScroll();
  const int bottom = event->rect().bottom();
  for (qsizetype block = first; block < blockCount(); ++block) {
    const qreal y = top + static_cast<qreal>(block - first) * row_height_;
    if (y > bottom) break;
    if (y + row_height_ < event->rect().top()) continue;
    QTextLayout layout(blockText(block), font());
    LayOut(layout);
    QList<QTextLayout::FormatRange> selection;
    if (from != to && block >= from.block && block <= to.block) {
      QTextLayout::FormatRange range;
      range.start = block == from.block ? static_cast<int>(from.column) : 0;
      const qsizetype end = block == to.block ? to.column : layout.text().size();
      range.length = static_cast<int>(end - range.start);
      range.format.setBackground(colours.brush(group, QPalette::Highlight));
      range.format.setForeground(colours.brush(group, QPalette::HighlightedText));
      if (range.length > 0) selection << range;
      if (block != to.block) {
        // A selected line end shows as a space's width of highlight, as in a text edit.
        const QTextLine line = layout.lineAt(0);
        const qreal x = left + line.naturalTextWidth() + kMargin;
        painter.fillRect(QRectF(x, y, QFontMetricsF(font()).horizontalAdvance(u' '), row_height_),
                         colours.brush(group, QPalette::Highlight));
      }
    }
    layout.draw(&painter, QPointF(left, y), selection);
  }
}

void StatusPane::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void StatusPane::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateFont();
}

bool StatusPane::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Copy and Select All belong to the pane, not to a shortcut of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void StatusPane::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event == QKeySequence::MoveToStartOfDocument) {
    verticalScrollBar()->setValue(0);
  } else if (event == QKeySequence::MoveToEndOfDocument) {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  } else {
    // Arrows and pages scroll, as in a read-only text edit.
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void StatusPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Place place = PlaceAt(event->position().toPoint());
  selecting_ = true;
  SetSelection(event->modifiers() & Qt::ShiftModifier ? anchor_ : place, place);
}

void StatusPane::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  QScrollBar* bar = verticalScrollBar();
  if (at.y() < 0) bar->setValue(bar->value() - 1);
  if (at.y() > viewport()->height()) bar->setValue(bar->value() + 1);
  SetSelection(anchor_, PlaceAt(at));
}

void StatusPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  CopyTo(QClipboard::Selection);
}

void StatusPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The word under the pointer.
  const Place place = PlaceAt(event->position().toPoint());
  const QString text = blockText(place.block);
  qsizetype begin = place.column;
  qsizetype end = place.column;
  while (begin > 0 && IsWordCharacter(text[begin - 1])) --begin;
  while (end < text.size() && IsWordCharacter(text[end])) ++end;
  if (begin == end && end < text.size()) ++end;
  SetSelection(Place{place.block, begin}, Place{place.block, end});
  CopyTo(QClipboard::Selection);
}

StatusPane* MakeStatusPane(QWidget* parent, int left, int top, int width, int height) {
  auto* pane = new StatusPane(parent);
  pane->setGeometry(left, top, width, height);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  pane->setFrameShape(QFrame::NoFrame);
  pane->setFont(PixelFont(QStringLiteral("Courier New"), 11));
  SetColorInAllGroups(pane, QPalette::Base, kNavy);
  SetColorInAllGroups(pane, QPalette::Text, Qt::white);
  return pane;
}

void AddStatusLine(StatusPane* pane, const QString& text) {
  pane->appendLines(QStringList{text});
}

void AddStatusLines(StatusPane* pane, const QStringList& lines) {
  pane->appendLines(lines);
}

void ClearStatus(StatusPane* pane) {
  pane->clear();
}

void DeleteLastStatusLine(StatusPane* pane) {
  pane->deleteLastLine();
}

QStringList StatusLines(const StatusPane* pane) {
  QStringList lines;
  for (qsizetype block = 0; block < pane->blockCount(); ++block) lines << pane->blockText(block);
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
