// A popup menu that a component shows at the cursor. The default item is the
// menu's default action; AutoPopup off keeps the menu from opening by itself.
#pragma once

#include <QMenu>

namespace zelvo::desk {

class TPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}

  bool AutoPopup = true;
  // The component that opened the menu last.
  QObject* PopupComponent = nullptr;

  // The top-level item with the default mark, or null.
  QAction* DefaultItem() const {
    QAction* item = defaultAction();
    return item != nullptr && actions().contains(item) ? item : nullptr;
  }
};

}  // namespace zelvo::desk
