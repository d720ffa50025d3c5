#include "window/accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "window/gauge.h"
#include "window/mainform.h"
#include "window/status_pane.h"
#include "window/trigger_label.h"

namespace zelvo::desk {
namespace {

// A status pane: read-only multi-line text with its caret and selection.
class StatusPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit StatusPaneAccessible(StatusPane* pane)
      : QAccessibleWidget(pane, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text type) const override { return QAccessibleWidget::text(type); }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !pane()->hasSelection()) return;
    *start = ToAccessibleOffset(std::min(pane()->anchorOffset(), pane()->caretOffset()));
    *end = ToAccessibleOffset(std::max(pane()->anchorOffset(), pane()->caretOffset()));
  }
  int selectionCount() const override { return pane()->hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int /*index*/) override {
    pane()->selectOffsets(pane()->caretOffset(), pane()->caretOffset());
  }
  void setSelection(int /*index*/, int start, int end) override {
    pane()->selectOffsets(start, end);
  }

  int cursorPosition() const override { return ToAccessibleOffset(pane()->caretOffset()); }
  void setCursorPosition(int position) override { pane()->selectOffsets(position, position); }

  QString text(int start, int end) const override { return pane()->textBetween(start, end); }
  int characterCount() const override { return ToAccessibleOffset(pane()->characterCount()); }

  // Lines are looked up directly: the general rule reads the whole text, which
  // in a long run's pane is large.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    }
    return Line(offset, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
    }
    const auto [first, last] = pane()->lineAround(offset);
    if (first == 0) {
      *start = *end = 0;
      return QString();
    }
    return Line(ToAccessibleOffset(first - 1), start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
    }
    const auto [first, last] = pane()->lineAround(offset);
    if (last >= pane()->characterCount()) {
      *start = *end = ToAccessibleOffset(pane()->characterCount());
      return QString();
    }
    return Line(ToAccessibleOffset(last), start, end);
  }

  QRect characterRect(int offset) const override {
    const QRect local = pane()->characterRect(offset);
    if (local.isNull()) return QRect();
    return QRect(pane()->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return ToAccessibleOffset(pane()->offsetAt(pane()->viewport()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int /*end*/) override { pane()->scrollToOffset(start); }
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

 private:
  StatusPane* pane() const { return static_cast<StatusPane*>(widget()); }

  QString Line(int offset, int* start, int* end) const {
    const auto [first, last] = pane()->lineAround(offset);
    *start = ToAccessibleOffset(first);
    *end = ToAccessibleOffset(last);
    return pane()->textBetween(first, last);
  }
};

// A progress bar: its percentage, 0 to 100, read-only.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return QString::asprintf("%d%%", gauge()->progress());
    return QAccessibleWidget::text(type);
  }

  QVariant currentValue() const override { return gauge()->progress(); }
  void setCurrentValue(const QVariant& /*value*/) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 0; }

 private:
  Gauge* gauge() const { return static_cast<Gauge*>(widget()); }
};

// A command label or the banner: pressed as a button or followed as a link.
class TriggerLabelAccessible : public QAccessibleWidget {
 public:
  explicit TriggerLabelAccessible(TriggerLabel* label)
      : QAccessibleWidget(label, label->accessibleRole()) {}

  QString text(QAccessible::Text type) const override {
    QString text = QAccessibleWidget::text(type);
    if (type == QAccessible::Name && text.isEmpty()) text = label()->text();
    return text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (role() == QAccessible::Link) state.linked = true;
    return state;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      label()->Trigger();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction() && !label()->shortcut().isEmpty()) {
      return {label()->shortcut().toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  TriggerLabel* label() const { return static_cast<TriggerLabel*>(widget()); }
};

QAccessibleInterface* MakeInterface(const QString& class_name, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  const auto is = [&class_name](const QMetaObject& meta) {
    return class_name == QLatin1String(meta.className());
  };
  if (is(StatusPane::staticMetaObject)) {
    return new StatusPaneAccessible(static_cast<StatusPane*>(widget));
  }
  if (is(Gauge::staticMetaObject)) return new GaugeAccessible(static_cast<Gauge*>(widget));
  if (is(TriggerLabel::staticMetaObject)) {
    return new TriggerLabelAccessible(static_cast<TriggerLabel*>(widget));
  }
  // The main window is a frame (a plain widget would be a "filler").
  if (is(Tmainform::staticMetaObject)) return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(MakeInterface);
    return true;
  }();
  (void)installed;
}

void NameControl(QWidget* control, const QString& name) {
  control->setAccessibleName(name);
  if (qobject_cast<QComboBox*>(control) == nullptr) return;
  auto* label = new QLabel(name, control->parentWidget());
  label->setObjectName(control->objectName() + QStringLiteral("Label"));
  label->setBuddy(control);
  label->hide();
}

}  // namespace zelvo::desk
