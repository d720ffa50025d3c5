#include "window/drop_target.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <string_view>

#include "zelvo/digest_lines.h"

namespace zelvo::desk {

QByteArray LocalPathOfUri(const QByteArray& uri) {
  constexpr qsizetype kScheme = 5;  // "file:"
  if (uri.size() <= kScheme || uri.left(kScheme).toLower() != "file:") return {};
  QByteArray rest = uri.mid(kScheme);
  if (rest.startsWith("//")) {
    const qsizetype path_start = rest.indexOf('/', 2);
    if (path_start < 0) return {};
    const QByteArray host = rest.mid(2, path_start - 2).toLower();
    if (!host.isEmpty() && host != "localhost") return {};  // another machine's file
    rest = rest.mid(path_start);
  }
  if (!rest.startsWith('/')) return {};
  // A query or fragment is no part of a file's path ('?' and '#' in a name are escaped).
  const qsizetype end = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
  if (end >= 0) rest.truncate(end);
  return QByteArray::fromPercentEncoding(rest);
}

QList<QByteArray> DroppedPaths(const QMimeData* data) {
  QList<QByteArray> paths;
  static const QString kUriList = QStringLiteral("text/uri-list");
  if (data == nullptr || !data->hasFormat(kUriList)) return paths;
  for (QByteArray line : data->data(kUriList).split('\n')) {
    line = line.trimmed();  // lines end in CR LF
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QByteArray path = LocalPathOfUri(line);
    if (!path.isEmpty()) paths << path;
  }
  return paths;
}

bool IsSfvPath(const QByteArray& path) {
  return path.right(4).toLower() == ".sfv";
}

bool IsChecksumListPath(const QByteArray& path) {
  return IsChecksumListName(std::string_view(path.constData(), std::size_t(path.size())));
}

bool IsChecksumListFile(const QByteArray& path) {
  if (IsChecksumListPath(path)) return true;
  QFile file(QFile::decodeName(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Enough for a long comment header; a binary file's first line is cut off.
  const QByteArray head = file.read(64 * 1024);
  return IsChecksumListContent(std::string_view(path.constData(), std::size_t(path.size())),
                               std::string_view(head.constData(), std::size_t(head.size())));
}

DropTarget::DropTarget(QWidget* control, Accepts accepts, Handler handler)
    : QObject(control), accepts_(std::move(accepts)), handler_(std::move(handler)) {}

DropTarget* DropTarget::Install(QWidget* control, Accepts accepts, Handler handler) {
  auto* target = new DropTarget(control, std::move(accepts), std::move(handler));
  control->setAcceptDrops(true);
  control->installEventFilter(target);
  return target;
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      const QList<QByteArray> paths = DroppedPaths(drag->mimeData());
      if (!paths.isEmpty() && accepts_(paths)) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QList<QByteArray> paths = DroppedPaths(drop->mimeData());
      if (paths.isEmpty() || !accepts_(paths)) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // The work (a whole check, say) runs after the drop has been answered.
      QTimer::singleShot(0, this, [this, paths] {
        if (accepts_(paths)) handler_(paths);
      });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace zelvo::desk
