/*
 * Keeps a drawn frame around the focused control of one window while the keyboard is in use. A
 * filter on the whole application watches key presses, mouse presses and focus changes: the first
 * two switch the drawing on or off, the last moves the frame. The frame is made at the first focus
 * and stays attached even while undrawn, so a key press can show it at once.
 */
#include "window/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <cmath>

namespace zelvo::desk {

// A focus frame: Qt lays it around its widget, keeps it there and leaves it out
// of what screen readers list as the window's controls.
class FocusRingFrame : public QFocusFrame {
 public:
  using QFocusFrame::QFocusFrame;

  bool drawn() const { return drawn_; }
  void SetDrawn(bool drawn) {
    if (drawn == drawn_) return;
    drawn_ = drawn;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    if (!drawn_ || widget() == nullptr) return;
    QPainter painter(this);
    const QRect area = rect();
    const int w = kFocusRingWidth;
    painter.fillRect(QRect(area.left(), area.top(), area.width(), w), kFocusRingColor);
    // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 19 and a width of 2,
    // the strip covers rows 18 and 19.
    painter.fillRect(QRect(area.left(), area.bottom() - w + 1, area.width(), w), kFocusRingColor);
    painter.fillRect(QRect(area.left(), area.top(), w, area.height()), kFocusRingColor);
    painter.fillRect(QRect(area.right() - w + 1, area.top(), w, area.height()), kFocusRingColor);
  }

 private:
  bool drawn_ = false;
};

namespace {

double Luminance(const QColor& color) {
  const auto channel = [](double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
         0.0722 * channel(color.blueF());
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
  const double a = Luminance(first) + 0.05;
  const double b = Luminance(second) + 0.05;
  // The lighter colour goes on top, so the order of the arguments does not matter; black and white
  // give 1.05 / 0.05 = 21.
  return a > b ? a / b : b / a;
}

FocusRing::FocusRing(QWidget* window) : QObject(window), window_(window) {
  qApp->installEventFilter(this);
}

FocusRing::~FocusRing() {
  // Qt moves the frame to the parent of the control it surrounds, so it may already have been
  // deleted with that parent; the QPointer is then null and the delete does nothing.
  delete frame_.data();
}

QWidget* FocusRing::target() const {
  return frame_ != nullptr ? frame_->widget() : nullptr;
}

bool FocusRing::drawn() const {
  return frame_ != nullptr && frame_->widget() != nullptr && frame_->isVisible() && frame_->drawn();
}

void FocusRing::Follow(QWidget* widget) {
  if (frame_ == nullptr) {
    // The frame lives beside its control, in the window.
    frame_ = new FocusRingFrame(window_);
  }
  frame_->setWidget(widget);
  frame_->SetDrawn(keyboard_);
}

void FocusRing::SetKeyboard(bool keyboard) {
  keyboard_ = keyboard;
  if (frame_ != nullptr) frame_->SetDrawn(keyboard_);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (!keyboard_) SetKeyboard(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (keyboard_) SetKeyboard(false);
      break;
    case QEvent::FocusIn:
      // The window's own controls; not the window itself, nor a drop-down's popup list.
      if (watched->isWidgetType() && watched != window_ &&
          static_cast<QWidget*>(watched)->window() == window_) {
        Follow(static_cast<QWidget*>(watched));
      }
      break;
    case QEvent::FocusOut:
      // Only the framed control's own loss of focus detaches the frame.
      if (frame_ != nullptr && watched == frame_->widget()) frame_->setWidget(nullptr);
      break;
    default:
      break;
  }
  // False lets every event go on to its receiver; the filter only observes.
  return false;
}

}  // namespace zelvo::desk
