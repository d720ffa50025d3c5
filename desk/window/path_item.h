// The rows of the lists that hold files (the browser's file list, the create
// mode's entries, the check-single targets): each shows a path or name and
// keeps its bytes, so a name that is not UTF-8 is read and written as it is.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <QStringList>

namespace zelvo::desk {

// The height of such a row in pixels.
inline constexpr int kPathItemHeight = 13;

// A row that shows `shown` and keeps `path`.
QListWidgetItem* MakePathItem(const QString& shown, const QByteArray& path);

// The bytes a row keeps (empty for a row MakePathItem did not make).
QByteArray ItemPath(const QListWidgetItem* item);

// What every row of `list` shows, and the bytes every row keeps, in order.
QStringList ItemTexts(const QListWidget* list);
QList<QByteArray> ItemPaths(const QListWidget* list);

// A field that names a file: shows `path` as the lists do and keeps its bytes
// beside the text, until the text changes.
void SetFieldPath(QLineEdit* field, const QByteArray& path);

// The bytes of the file the field names: those SetFieldPath kept while the
// text is still the one it showed, else the bytes of the text.
QByteArray FieldPath(const QLineEdit* field);

}  // namespace zelvo::desk
