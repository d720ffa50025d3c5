// The notification area as the tray icon component sees it: requests to add,
// change or remove the icon, the mouse messages on the icon, the cursor and
// key state, and the popup menu. The program uses QtTrayBackend; tests record.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QMenu;

namespace zelvo::desk {

// Mouse messages on the icon, in the terms of press, release and double click.
enum class TrayMouseMessage {
  MouseMove,
  LButtonDown,
  LButtonUp,
  LButtonDblClk,
  RButtonDown,
  RButtonUp,
  RButtonDblClk,
  MButtonDown,
  MButtonUp,
  MButtonDblClk,
};

// The flags of a mouse event's shift state.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1U << 0;
inline constexpr TShiftState ssAlt = 1U << 1;
inline constexpr TShiftState ssCtrl = 1U << 2;
inline constexpr TShiftState ssLeft = 1U << 3;
inline constexpr TShiftState ssRight = 1U << 4;
inline constexpr TShiftState ssMiddle = 1U << 5;

enum class TrayRequest { Add, Modify, Delete };

// What every request carries: the icon and its tip (at most 63 characters;
// empty: no tip).
struct TrayNotifyData {
  static constexpr int kIdentifier = 1;
  static constexpr int kMaxTipLength = 63;
  QIcon icon;
  QString tip;
};

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;

  // Whether a notification area exists now.
  virtual bool IsAvailable() const = 0;
  // One request; false when the notification area refuses it (a change or a
  // removal of an icon that is not there, an icon added twice).
  virtual bool Send(TrayRequest request, const TrayNotifyData& data) = 0;
  // Where mouse messages on the icon go; an empty function stops them.
  virtual void SetMouseHandler(std::function<void(TrayMouseMessage)> handler) = 0;
  // The cursor's screen position; nullopt when it cannot be read.
  virtual std::optional<QPoint> CursorPos() const = 0;
  // The Shift, Ctrl and Alt flags of the keys held down now.
  virtual TShiftState KeyShiftState() const = 0;
  // Shows `menu` at `at`; returns when the menu has closed.
  virtual void PopupMenu(QMenu& menu, QPoint at) = 0;
};

}  // namespace zelvo::desk
