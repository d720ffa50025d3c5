// A list of icons that a component can refer to (the tray icon cycles through one).
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

namespace zelvo::desk {

class TImageList : public QObject {
  Q_OBJECT
 public:
  explicit TImageList(QObject* owner = nullptr) : QObject(owner) {}

  QList<QIcon> Icons;

  int Count() const { return static_cast<int>(Icons.size()); }
  bool Has(int index) const { return index >= 0 && index < Count(); }
};

}  // namespace zelvo::desk
