#include "window/path_item.h"

#include "window/fs_path.h"

namespace zelvo::desk {
namespace {

constexpr int kPathBytesRole = Qt::UserRole + 2;
constexpr const char* kFieldBytes = "zelvoPathBytes";
constexpr const char* kFieldShown = "zelvoPathShown";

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

QStringList ItemTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QList<QByteArray> ItemPaths(const QListWidget* list) {
  QList<QByteArray> paths;
  for (int i = 0; i < list->count(); ++i) paths << ItemPath(list->item(i));
  return paths;
}

void SetFieldPath(QLineEdit* field, const QByteArray& path) {
  const QString shown = DisplayPath(path);
  field->setProperty(kFieldBytes, path);
  field->setProperty(kFieldShown, shown);
  field->setText(shown);
}

QByteArray FieldPath(const QLineEdit* field) {
  const QString text = field->text();
  if (field->property(kFieldShown).toString() == text && !text.isEmpty()) {
    return field->property(kFieldBytes).toByteArray();
  }
  return FsPath(text);
}

}  // namespace zelvo::desk
