// The program's colours and the one way controls get them.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zelvo::desk {

inline const QColor kNavy(0, 0, 128);

// Sets `role` to `color` in the active, inactive and disabled groups alike.
inline void SetColorInAllGroups(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, role, color);
  }
  widget->setPalette(palette);
}

}  // namespace zelvo::desk
