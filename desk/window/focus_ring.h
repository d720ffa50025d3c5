// The keyboard focus, made visible on the black and navy main window: a
// 2-pixel ring just outside the focused control. It shows while the keyboard is
// in use (after Tab, Alt+1..3, Space) and not after a mouse press, so the
// window looks as before to a mouse user. Boxes and dialogs, in the style's
// light colours, keep the style's own focus marks.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

namespace zelvo::desk {

class FocusRingFrame;

// Gold: 15:1 against black, 11:1 against navy.
inline const QColor kFocusRingColor(0xFF, 0xD7, 0x00);
inline constexpr int kFocusRingWidth = 2;

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& first, const QColor& second);

class FocusRing : public QObject {
  Q_OBJECT
 public:
  // Follows the focus among the controls of `window` while it lives.
  explicit FocusRing(QWidget* window);
  ~FocusRing() override;

  // The control the ring is around, and whether it is drawn (for tests).
  QWidget* target() const;
  bool drawn() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow(QWidget* widget);
  void SetKeyboard(bool keyboard);

  QWidget* window_;
  QPointer<FocusRingFrame> frame_;
  bool keyboard_ = false;
};

}  // namespace zelvo::desk
