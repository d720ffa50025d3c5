#include "window/path_item.h"

namespace zelvo::desk {
namespace {

constexpr int kPathBytesRole = Qt::UserRole + 2;

}  // namespace

QListWidgetItem* MakePathItem(const QString& shown, const QByteArray& path) {
  auto* item = new QListWidgetItem(shown);
  item->setData(kPathBytesRole, path);
  item->setSizeHint(QSize(0, kPathItemHeight));
  return item;
}

QByteArray ItemPath(const QListWidgetItem* item) {
  return item->data(kPathBytesRole).toByteArray();
}

}  // namespace zelvo::desk
