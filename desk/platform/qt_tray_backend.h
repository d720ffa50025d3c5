// The notification area through QSystemTrayIcon, the popup through QMenu.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>
#include <vector>

#include "platform/tray_backend.h"

namespace zelvo::desk {

// The mouse messages that one activation of the icon stands for.
//
// Qt reports whole actions, not presses and releases: Trigger (a left click;
// on X11 sent at the press), DoubleClick (after the Trigger of the first
// click), MiddleClick and Context (right button). So a left press is always
// followed by its release, and these never reach the component: mouse moves
// over the icon, a press without its release (or the other way round), right
// and middle double clicks, and the cursor position of the action itself (the
// position is read when the messages are handled).
std::vector<TrayMouseMessage> MouseMessagesFor(QSystemTrayIcon::ActivationReason reason);

// The activation that a press of X11 mouse button `button` (1 left, 2 middle,
// 3 right) on the icon stands for, as Qt reports it; Unknown for the others.
QSystemTrayIcon::ActivationReason ActivationForButton(int button);

// Qt blocks every window of the program while an application-modal one is up,
// the icon embedded in the notification area included, so a click on the icon
// could never bring back a window hidden to it. This filter sees the window
// system's presses on the icon before Qt drops them and reports them while
// such a modal window blocks the icon.
class BlockedIconClicks;

class QtTrayBackend : public QObject, public TrayBackend {
  Q_OBJECT
 public:
  explicit QtTrayBackend(QObject* parent = nullptr);
  ~QtTrayBackend() override;

  bool IsAvailable() const override;
  bool Send(TrayRequest request, const TrayNotifyData& data) override;
  void SetMouseHandler(std::function<void(TrayMouseMessage)> handler) override;
  std::optional<QPoint> CursorPos() const override;
  TShiftState KeyShiftState() const override;
  void PopupMenu(QMenu& menu, QPoint at) override;

 private:
  friend class BlockedIconClicks;
  void Activated(QSystemTrayIcon::ActivationReason reason);

  // Made at the first Add, and only where a notification area can exist.
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<BlockedIconClicks> blocked_clicks_;
  // Whether the icon has been added (and not removed): Qt accepts any call,
  // the notification area's refusals are kept here.
  bool added_ = false;
  std::function<void(TrayMouseMessage)> handler_;
};

}  // namespace zelvo::desk
