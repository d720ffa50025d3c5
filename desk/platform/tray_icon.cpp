#include "platform/tray_icon.h"

#include <QApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <climits>
#include <utility>

namespace zelvo::desk {
namespace {

// The first 63 characters of `hint`; a character outside the BMP is not split.
QString TipOf(const QString& hint) {
  if (hint.size() <= TrayNotifyData::kMaxTipLength) return hint;
  qsizetype length = TrayNotifyData::kMaxTipLength;
  if (hint.at(length - 1).isHighSurrogate()) --length;
  return hint.left(length);
}

// How often a hidden main window checks that the notification area is still there.
constexpr int kAreaWatchInterval = 1000;

void BringToFront(QWidget* window) {
  if (window == nullptr) return;
  window->raise();
  window->activateWindow();
}

}  // namespace

TFoolTrayIcon::TFoolTrayIcon(QWidget* owner, TrayBackend* backend, PendingEvents run_pending_events,
                             bool design_state)
    : QObject(owner),
      backend_(backend),
      run_pending_events_(std::move(run_pending_events)),
      design_state_(design_state),
      owner_(owner) {
  // The callback window: mouse messages on the icon reach TrayWndProc.
  if (backend_ != nullptr) {
    backend_->SetMouseHandler([this](TrayMouseMessage message) { TrayWndProc(message); });
  }
  cycle_timer_.setInterval(0);
  connect(&cycle_timer_, &QTimer::timeout, this, &TFoolTrayIcon::CycleTimerTick);
  area_watch_.setInterval(kAreaWatchInterval);
  connect(&area_watch_, &QTimer::timeout, this, &TFoolTrayIcon::WatchArea);
  if (!design_state_) Hook();
}

TFoolTrayIcon::~TFoolTrayIcon() {
  SetIconVisible(false);  // the icon leaves the notification area
  if (backend_ != nullptr) backend_->SetMouseHandler({});
  cycle_timer_.stop();
  area_watch_.stop();
  if (!design_state_) Unhook();
  disconnect(icon_list_notice_);
  disconnect(popup_menu_notice_);
}

void TFoolTrayIcon::Loaded() {
  // Kept hidden only where the icon can bring the window back.
  if (start_minimized_ && !design_state_ && backend_ != nullptr && backend_->IsAvailable()) {
    show_main_form_ = false;
  }
  UpdateIcon();
  SetIconVisible(icon_visible_);
}

void TFoolTrayIcon::SetDesignPreview(bool value) {
  design_preview_ = value;
  preview_toggling_ = true;
  if (value) {
    ShowIcon();
  } else {
    HideIcon();
  }
  preview_toggling_ = false;
}

void TFoolTrayIcon::SetIconList(TImageList* list) {
  disconnect(icon_list_notice_);
  icon_list_ = list;
  if (list != nullptr) {
    icon_list_notice_ =
        connect(list, &QObject::destroyed, this, [this](QObject* gone) { Notification(gone); });
  }
  SetIconIndex(0);
}

void TFoolTrayIcon::SetCycleIcons(bool value) {
  cycle_icons_ = value;
  if (value) SetIconIndex(0);
  ApplyCycleTimer();
}

void TFoolTrayIcon::SetCycleInterval(unsigned milliseconds) {
  cycle_interval_ = milliseconds;
  ApplyCycleTimer();
}

// The timer ticks while cycling is on and the interval is above 0; a QTimer of
// 0 ms would fire at every turn of the event loop instead of never.
void TFoolTrayIcon::ApplyCycleTimer() {
  if (cycle_icons_ && cycle_interval_ > 0) {
    cycle_timer_.start(static_cast<int>(std::min<unsigned>(cycle_interval_, INT_MAX)));
  } else {
    cycle_timer_.stop();
  }
}

void TFoolTrayIcon::SetHint(const QString& text) {
  hint_ = text;
  UpdateIcon();
}

void TFoolTrayIcon::SetShowHint(bool value) {
  show_hint_ = value;
  UpdateIcon();
}

void TFoolTrayIcon::SetIcon(const QIcon& icon) {
  icon_ = icon;
  UpdateIcon();
}

void TFoolTrayIcon::SetIconVisible(bool value) {
  if (value) {
    ShowIcon();
  } else {
    HideIcon();
  }
}

void TFoolTrayIcon::SetIconIndex(int index) {
  if (icon_list_ != nullptr) {
    // Lowered to the last icon; lower values are kept as they are.
    icon_index_ = index >= icon_list_->Count() ? icon_list_->Count() - 1 : index;
    // An index that names no icon leaves the icon as it is.
    if (icon_list_->Has(icon_index_)) icon_ = icon_list_->Icons.at(icon_index_);
  } else {
    icon_index_ = 0;
  }
  UpdateIcon();
}

void TFoolTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  disconnect(popup_menu_notice_);
  popup_menu_ = menu;
  if (menu != nullptr) {
    popup_menu_notice_ =
        connect(menu, &QObject::destroyed, this, [this](QObject* gone) { Notification(gone); });
  }
}

void TFoolTrayIcon::Notification(QObject* component) {
  if (component == icon_list_) {
    icon_list_ = nullptr;
    SetIconList(nullptr);
  }
  if (component == popup_menu_) {
    disconnect(popup_menu_notice_);
    popup_menu_ = nullptr;
  }
}

bool TFoolTrayIcon::ShowIcon() {
  if (!preview_toggling_) icon_visible_ = true;
  if (design_state_ && !preview_toggling_) return false;
  return PrepareNotifyData() && Send(TrayRequest::Add);
}

bool TFoolTrayIcon::HideIcon() {
  if (!preview_toggling_) icon_visible_ = false;
  if (design_state_ && !preview_toggling_) return false;
  return PrepareNotifyData() && Send(TrayRequest::Delete);
}

bool TFoolTrayIcon::UpdateIcon() {
  return PrepareNotifyData() && Send(TrayRequest::Modify);
}

bool TFoolTrayIcon::PrepareNotifyData() {
  if (design_state_ && !preview_toggling_ && !design_preview_) return false;
  notify_data_.icon = icon_;
  notify_data_.tip = !hint_.isEmpty() && show_hint_ ? TipOf(hint_) : QString();
  return true;
}

bool TFoolTrayIcon::Send(TrayRequest request) {
  return backend_ != nullptr && backend_->Send(request, notify_data_);
}

QWidget* TFoolTrayIcon::MainWindow() const {
  return owner_ != nullptr ? owner_->window() : nullptr;
}

void TFoolTrayIcon::RestoreMainWindow() {
  QWidget* main = MainWindow();
  if (main == nullptr) return;
  main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
  main->show();
  // A modal window (the viewer, an owned box) is what takes input: it comes
  // back too, on top of the main window.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != main) {
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->show();
    modal->raise();
    modal->activateWindow();
  }
}

void TFoolTrayIcon::HideMainWindow() {
  // On X11 a hidden (withdrawn) window leaves the task list by itself.
  if (QWidget* main = MainWindow()) main->hide();
}

void TFoolTrayIcon::Click() {
  if (OnClick) OnClick(this);
}

void TFoolTrayIcon::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

int TFoolTrayIcon::NextIndex() const {
  return icon_list_ != nullptr && icon_index_ < icon_list_->Count() - 1 ? icon_index_ + 1 : 0;
}

void TFoolTrayIcon::Cycle() {
  if (OnCycle) OnCycle(this, NextIndex());
}

void TFoolTrayIcon::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TFoolTrayIcon::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TFoolTrayIcon::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TFoolTrayIcon::Minimize() {
  HideMainWindow();
  SetIconVisible(true);
}

void TFoolTrayIcon::TrayWndProc(TrayMouseMessage message) {
  if (!enabled_ || backend_ == nullptr) return;
  const TShiftState keys = backend_->KeyShiftState();
  const QPoint at = backend_->CursorPos().value_or(QPoint());
  const int x = at.x();
  const int y = at.y();
  switch (message) {
    case TrayMouseMessage::MouseMove:
      MouseMove(keys, x, y);
      break;
    case TrayMouseMessage::LButtonDown:
      MouseDown(TMouseButton::mbLeft, keys | ssLeft, x, y);
      click_pending_ = true;
      if (left_popup_) PopupAtCursor();
      break;
    case TrayMouseMessage::LButtonUp:
      if (click_pending_) {
        click_pending_ = false;
        Click();
      }
      MouseUp(TMouseButton::mbLeft, keys | ssLeft, x, y);
      break;
    case TrayMouseMessage::LButtonDblClk:
      DblClick();
      if (popup_menu_ != nullptr && popup_menu_->AutoPopup && !left_popup_) {
        if (QAction* item = popup_menu_->DefaultItem()) item->trigger();
      }
      break;
    case TrayMouseMessage::RButtonDown:
      MouseDown(TMouseButton::mbRight, keys | ssRight, x, y);
      PopupAtCursor();
      break;
    case TrayMouseMessage::RButtonUp:
      MouseUp(TMouseButton::mbRight, keys | ssRight, x, y);
      break;
    case TrayMouseMessage::MButtonDown:
      MouseDown(TMouseButton::mbMiddle, keys | ssMiddle, x, y);
      break;
    case TrayMouseMessage::MButtonUp:
      MouseUp(TMouseButton::mbMiddle, keys | ssMiddle, x, y);
      break;
    case TrayMouseMessage::RButtonDblClk:
    case TrayMouseMessage::MButtonDblClk:
      break;
  }
}

// Qt's menu needs no message posted to the owner after it closes.
void TFoolTrayIcon::PopupAtCursor() {
  if (popup_menu_ == nullptr || !popup_menu_->AutoPopup) return;
  const std::optional<QPoint> at = backend_->CursorPos();
  if (!at) return;
  if (run_pending_events_) run_pending_events_();
  if (QWidget* control = QApplication::focusWidget()) BringToFront(control->window());
  // The pump may have run a handler that dropped the menu.
  if (popup_menu_ == nullptr) return;
  popup_menu_->PopupComponent = this;
  backend_->PopupMenu(*popup_menu_, *at);
}

void TFoolTrayIcon::CycleTimerTick() {
  if (icon_list_ == nullptr) return;
  if (icon_list_->Has(icon_index_)) icon_ = icon_list_->Icons.at(icon_index_);
  Cycle();
  UpdateIcon();
  SetIconIndex(NextIndex());
}

void TFoolTrayIcon::Hook() {
  hooked_main_ = MainWindow();
  if (hooked_main_ != nullptr) hooked_main_->installEventFilter(this);
  hooked_owner_ = owner_;
  if (hooked_owner_ != nullptr) hooked_owner_->installEventFilter(this);
}

void TFoolTrayIcon::Unhook() {
  if (hooked_main_ != nullptr) hooked_main_->removeEventFilter(this);
  if (hooked_owner_ != nullptr) hooked_owner_->removeEventFilter(this);
  hooked_main_ = nullptr;
  hooked_owner_ = nullptr;
}

bool TFoolTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hooked_main_) AppWndHook(event);
  if (watched == hooked_owner_) OwnerWndHook(event);
  return false;  // the event goes on to the window in every case
}

// Minimising the main window hands it to the notification area, but only where
// one exists: elsewhere it stays minimised on the taskbar and can be restored.
void TFoolTrayIcon::AppWndHook(QEvent* event) {
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool minimised_now = hooked_main_->windowState().testFlag(Qt::WindowMinimized) &&
                             !change->oldState().testFlag(Qt::WindowMinimized);
  if (minimised_now && minimize_to_tray_ && backend_ != nullptr && backend_->IsAvailable()) {
    Minimize();
    if (!hooked_main_->isVisible()) area_watch_.start();
  }
}

// The notification area went away (its program ended) while the main window was
// hidden to it: the window comes back minimised on the taskbar, never lost.
void TFoolTrayIcon::WatchArea() {
  QWidget* main = MainWindow();
  if (main == nullptr || main->isVisible()) {
    area_watch_.stop();
  } else if (backend_ == nullptr || !backend_->IsAvailable()) {
    area_watch_.stop();
    main->showMinimized();
  }
}

// Shown by a call (not by the window system): brought to the front. Moved or
// resized: the focused control gets the keyboard focus back.
void TFoolTrayIcon::OwnerWndHook(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      if (event->spontaneous() || hooked_owner_->isMinimized()) break;
      if (MainWindow() != hooked_owner_) BringToFront(MainWindow());
      BringToFront(hooked_owner_);
      [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
      if (QWidget* control = QApplication::focusWidget()) control->setFocus();
      break;
    default:
      break;
  }
}

}  // namespace zelvo::desk
