#include "platform/qt_tray_backend.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "platform/notification_area.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ZELVO_HAVE_XCB 1
#endif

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

QSystemTrayIcon::ActivationReason ActivationForButton(int button) {
  switch (button) {
    case 1:
      return QSystemTrayIcon::Trigger;
    case 2:
      return QSystemTrayIcon::MiddleClick;
    case 3:
      return QSystemTrayIcon::Context;
    default:
      return QSystemTrayIcon::Unknown;
  }
}

#ifdef ZELVO_HAVE_XCB
namespace {

struct ButtonPress {
  quint32 window;
  int button;
};

// The X Input 2 device event as the protocol lays it out (Qt takes the
// pointer's events this way when the server offers the extension).
struct XiDeviceEvent {
  quint8 response_type;  // XCB_GE_GENERIC
  quint8 extension;
  quint16 sequence;
  quint32 length;
  quint16 event_type;  // kXiButtonPress for a press
  quint16 device;
  quint32 time;
  quint32 detail;  // the button
  quint32 root;
  quint32 event;  // the window
};
constexpr quint16 kXiButtonPress = 4;

// A mouse button press in the window system's event, core or X Input 2.
std::optional<ButtonPress> PressIn(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7f) {
    case XCB_BUTTON_PRESS: {
      const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
      return ButtonPress{press->event, press->detail};
    }
    case XCB_GE_GENERIC: {
      const auto* device = reinterpret_cast<const XiDeviceEvent*>(event);
      if (device->event_type != kXiButtonPress) return std::nullopt;
      return ButtonPress{device->event, static_cast<int>(device->detail)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace
#endif

class BlockedIconClicks : public QAbstractNativeEventFilter {
 public:
  explicit BlockedIconClicks(QtTrayBackend* backend) : backend_(backend) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef ZELVO_HAVE_XCB
    if (type != "xcb_generic_event_t") return false;
    const std::optional<ButtonPress> press =
        PressIn(static_cast<const xcb_generic_event_t*>(message));
    if (!press || !IconBlocked(press->window)) return false;
    const QSystemTrayIcon::ActivationReason reason = ActivationForButton(press->button);
    if (reason == QSystemTrayIcon::Unknown) return false;
    // Handled once the window system's event is done with, as Qt's own report would be.
    QMetaObject::invokeMethod(
        backend_, [backend = backend_, reason] { backend->Activated(reason); },
        Qt::QueuedConnection);
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
#endif
    return false;  // Qt drops it (its window is blocked)
  }

 private:
  // Whether `window` is the embedded icon and an application-modal window blocks it.
  static bool IconBlocked(quint32 window) {
    const QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal->modality() != Qt::ApplicationModal) return false;
    const QWidget* widget = QWidget::find(window);
    return widget != nullptr && widget->inherits("QSystemTrayIconSys");
  }

  QtTrayBackend* backend_;
};

QtTrayBackend::QtTrayBackend(QObject* parent) : QObject(parent) {
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    blocked_clicks_ = std::make_unique<BlockedIconClicks>(this);
    QCoreApplication::instance()->installNativeEventFilter(blocked_clicks_.get());
  }
}

QtTrayBackend::~QtTrayBackend() {
  if (blocked_clicks_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(blocked_clicks_.get());
  }
  if (icon_) icon_->hide();
}

bool QtTrayBackend::IsAvailable() const {
  return icon_ && QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayBackend::Send(TrayRequest request, const TrayNotifyData& data) {
  switch (request) {
    case TrayRequest::Add:
      if (added_) return false;
      added_ = true;
      if (!icon_ && NotificationAreaCanExist(QGuiApplication::platformName())) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this, &QtTrayBackend::Activated);
      }
      if (!icon_) return false;
      icon_->setIcon(data.icon);
      icon_->setToolTip(data.tip);
      // Shown even while no notification area exists: Qt adds it when one appears.
      icon_->show();
      return IsAvailable();
    case TrayRequest::Modify:
      if (!added_) return false;
      if (icon_) {
        icon_->setIcon(data.icon);
        icon_->setToolTip(data.tip);
      }
      return true;
    case TrayRequest::Delete:
      if (!added_) return false;
      added_ = false;
      if (icon_) icon_->hide();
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
