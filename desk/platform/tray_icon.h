// TFoolTrayIcon: one icon with a tip in the notification area, its mouse
// actions reported as events, icons cycled from an image list on a timer, and
// the main window hidden to the notification area when it is minimised.
//
// The rules live here as plain code driven by mouse-message codes; the
// notification area itself is a TrayBackend. The owner is the window whose
// showing is watched; its top-level window is the application's main window,
// whose minimising is watched. In the design state nothing is hooked and the
// icon is shown only while DesignPreview is on.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/image_list.h"
#include "platform/popup_menu.h"
#include "platform/tray_backend.h"

namespace zelvo::desk {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

class TFoolTrayIcon : public QObject {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TMouseEvent =
      std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
  using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;
  using TCycleEvent = std::function<void(QObject* sender, int next_index)>;

  // Runs the program's pending events (its message pump); called before the popup menu opens.
  using PendingEvents = std::function<void()>;

  // `backend` null: there is no notification area. `run_pending_events` may be empty.
  TFoolTrayIcon(QWidget* owner, TrayBackend* backend, PendingEvents run_pending_events = {},
                bool design_state = false);
  ~TFoolTrayIcon() override;

  // After all properties are written: StartMinimized, then the icon shown or hidden.
  void Loaded();

  // Properties; a Set... call runs the property's write action.
  bool DesignPreview() const { return design_preview_; }
  void SetDesignPreview(bool value);
  TImageList* IconList() const { return icon_list_; }
  void SetIconList(TImageList* list);
  bool CycleIcons() const { return cycle_icons_; }
  void SetCycleIcons(bool value);
  unsigned CycleInterval() const { return cycle_interval_; }
  void SetCycleInterval(unsigned milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& text);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  const QIcon& Icon() const { return icon_; }
  void SetIcon(const QIcon& icon);
  bool IconVisible() const { return icon_visible_; }
  void SetIconVisible(bool value);
  int IconIndex() const { return icon_index_; }
  void SetIconIndex(int index);
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu);
  bool LeftPopup() const { return left_popup_; }
  void SetLeftPopup(bool value) { left_popup_ = value; }
  bool StartMinimized() const { return start_minimized_; }
  void SetStartMinimized(bool value) { start_minimized_ = value; }
  bool MinimizeToTray() const { return minimize_to_tray_; }
  void SetMinimizeToTray(bool value) { minimize_to_tray_ = value; }

  // Events, raised only when assigned.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TCycleEvent OnCycle;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Requests to the notification area; true when it accepted the request.
  virtual bool ShowIcon();
  virtual bool HideIcon();
  virtual bool UpdateIcon();

  // Brings the main window back: un-minimised, then visible; an open modal
  // window comes back on top of it.
  void RestoreMainWindow();
  // Hides the main window (a hidden window has no taskbar button).
  void HideMainWindow();

  // False once Loaded has kept the main window hidden at start.
  bool ShowMainForm() const { return show_main_form_; }
  bool ClickPending() const { return click_pending_; }
  bool InDesignState() const { return design_state_; }
  const QTimer& CycleTimer() const { return cycle_timer_; }
  const TrayNotifyData& NotifyData() const { return notify_data_; }

  // A mouse message on the icon, as the notification area reports it.
  void TrayWndProc(TrayMouseMessage message);
  // One step of the icon cycle; the timer calls it.
  void CycleTimerTick();

 protected:
  // Dispatchers; each raises its event.
  virtual void Click();
  virtual void DblClick();
  virtual void Cycle();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Minimize();

  // The two hooks: minimising of the main window, showing of the owner.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool PrepareNotifyData();
  bool Send(TrayRequest request);
  void PopupAtCursor();
  int NextIndex() const;
  void ApplyCycleTimer();
  // A removal notice: a referred list or menu is being destroyed.
  void Notification(QObject* component);
  void AppWndHook(QEvent* event);
  void WatchArea();
  void OwnerWndHook(QEvent* event);
  void Hook();
  void Unhook();
  QWidget* MainWindow() const;

  bool enabled_ = true;
  QIcon icon_;
  bool icon_visible_ = true;
  QString hint_;
  bool show_hint_ = false;
  TPopupMenu* popup_menu_ = nullptr;
  bool left_popup_ = false;
  bool start_minimized_ = false;
  bool minimize_to_tray_ = false;
  bool click_pending_ = false;
  QTimer cycle_timer_;
  // Runs while the main window is hidden to the notification area.
  QTimer area_watch_;
  int icon_index_ = 0;
  bool design_preview_ = false;
  bool preview_toggling_ = false;
  TImageList* icon_list_ = nullptr;
  bool cycle_icons_ = false;
  unsigned cycle_interval_ = 0;
  TrayNotifyData notify_data_;

  TrayBackend* backend_;
  PendingEvents run_pending_events_;
  const bool design_state_;
  bool show_main_form_ = true;
  QPointer<QWidget> owner_;
  QPointer<QWidget> hooked_main_;
  QPointer<QWidget> hooked_owner_;
  QMetaObject::Connection icon_list_notice_;
  QMetaObject::Connection popup_menu_notice_;
};

}  // namespace zelvo::desk
