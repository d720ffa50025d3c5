// The progress bar: fills its share in the fore colour over white and prints
// "%d%%" in its middle; repaints only when the shown value changes.
#pragma once

#include <QColor>
#include <QWidget>

namespace zelvo::desk {

class Gauge : public QWidget {
  Q_OBJECT
 public:
  explicit Gauge(QWidget* parent = nullptr);

  int progress() const { return progress_; }
  // Clamps to 0..100; schedules a repaint only when the value changes.
  void SetProgress(int percent);
  void SetForeColor(const QColor& color);
  // How many repaints were requested so far (lets tests see the repaint rule).
  int repaint_requests() const { return repaint_requests_; }

 signals:
  // The shown percentage changed (emitted with each repaint request).
  void progressChanged(int percent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = 0;
  int repaint_requests_ = 0;
  QColor fore_color_{0, 0, 128};  // navy
};

inline void SetGaugeProgress(Gauge* gauge, int percent) {
  gauge->SetProgress(percent);
}

}  // namespace zelvo::desk
