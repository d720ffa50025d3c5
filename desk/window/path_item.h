// The rows of the lists that hold files (the browser's file list, the create
// mode's entries, the check-single targets): each shows a path or name and
// keeps its bytes, so a name that is not UTF-8 is read and written as it is.
#pragma once

#include <QByteArray>
#include <QListWidgetItem>
#include <QString>

namespace zelvo::desk {

// The height of such a row in pixels.
inline constexpr int kPathItemHeight = 13;

// A row that shows `shown` and keeps `path`.
QListWidgetItem* MakePathItem(const QString& shown, const QByteArray& path);

// The bytes a row keeps (empty for a row MakePathItem did not make).
QByteArray ItemPath(const QListWidgetItem* item);

}  // namespace zelvo::desk
