/*
 * Holds a clamped percentage and paints it as a two-part bar with the figure across both parts. A
 * changed value is stored first, then a repaint is scheduled, assistive tools are told and the
 * signal goes out, so slots already read the new value.
 */
#include "window/gauge.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

namespace zelvo::desk {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::SetProgress(int percent) {
  const int shown = std::clamp(percent, 0, 100);
  if (shown == progress_) return;
  progress_ = shown;
  ++repaint_requests_;
  update();
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent changed(this, shown);
    QAccessible::updateAccessibility(&changed);
  }
  emit progressChanged(shown);
}

void Gauge::SetForeColor(const QColor& color) {
  fore_color_ = color;
  update();
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  // Rounds down: 33% of 150 pixels is 49, and the rest takes the other 101, leaving no gap.
  const int filled = area.width() * progress_ / 100;
  const QRect done(area.left(), area.top(), filled, area.height());
  const QRect rest(area.left() + filled, area.top(), area.width() - filled, area.height());
  painter.fillRect(done, fore_color_);
  painter.fillRect(rest, Qt::white);

  // The figure reads in the fore colour over white and in white over the bar.
  const QString text = QString::asprintf("%d%%", progress_);
  painter.setFont(font());
  // Both passes centre the text in the same area, so the clipped halves of a digit meet exactly at
  // the bar's edge.
  painter.setClipRect(rest);
  painter.setPen(fore_color_);
  painter.drawText(area, Qt::AlignCenter, text);
  painter.setClipRect(done);
  painter.setPen(Qt::white);
  painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace zelvo::desk
