#include "platform/qt_tray_backend.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

namespace zelvo::desk {

std::vector<TrayMouseMessage> MouseMessagesFor(QSystemTrayIcon::ActivationReason reason) {
  using enum TrayMouseMessage;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return {LButtonDown, LButtonUp};
    case QSystemTrayIcon::DoubleClick:
      // The first click came as a Trigger; this is the second press and release.
      return {LButtonDblClk, LButtonUp};
    case QSystemTrayIcon::MiddleClick:
      return {MButtonDown, MButtonUp};
    case QSystemTrayIcon::Context:
      return {RButtonDown, RButtonUp};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return {};
}

QtTrayBackend::QtTrayBackend(QObject* parent) : QObject(parent) {
  connect(&icon_, &QSystemTrayIcon::activated, this, &QtTrayBackend::Activated);
}

QtTrayBackend::~QtTrayBackend() {
  icon_.hide();
}

bool QtTrayBackend::IsAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayBackend::Send(TrayRequest request, const TrayNotifyData& data) {
  switch (request) {
    case TrayRequest::Add:
      if (added_) return false;
      added_ = true;
      icon_.setIcon(data.icon);
      icon_.setToolTip(data.tip);
      // Shown even while no notification area exists: Qt adds it when one appears.
      icon_.show();
      return IsAvailable();
    case TrayRequest::Modify:
      if (!added_) return false;
      icon_.setIcon(data.icon);
      icon_.setToolTip(data.tip);
      return true;
    case TrayRequest::Delete:
      if (!added_) return false;
      added_ = false;
      icon_.hide();
      return true;
  }
  return false;
}

void QtTrayBackend::SetMouseHandler(std::function<void(TrayMouseMessage)> handler) {
  handler_ = std::move(handler);
}

std::optional<QPoint> QtTrayBackend::CursorPos() const {
  return QCursor::pos();
}

TShiftState QtTrayBackend::KeyShiftState() const {
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  TShiftState shift = 0;
  if (keys.testFlag(Qt::ShiftModifier)) shift |= ssShift;
  if (keys.testFlag(Qt::ControlModifier)) shift |= ssCtrl;
  if (keys.testFlag(Qt::AltModifier)) shift |= ssAlt;
  return shift;
}

void QtTrayBackend::PopupMenu(QMenu& menu, QPoint at) {
  menu.exec(at);
}

void QtTrayBackend::Activated(QSystemTrayIcon::ActivationReason reason) {
  for (TrayMouseMessage message : MouseMessagesFor(reason)) {
    // A handler may remove itself (its component destroyed), so the one called is a copy.
    if (!handler_) return;
    const auto handler = handler_;
    handler(message);
  }
}

}  // namespace zelvo::desk
