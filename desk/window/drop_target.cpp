#include "window/drop_target.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace zelvo::desk {

QStringList DroppedPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
  }
  return paths;
}

bool IsSfvPath(const QString& path) {
  return path.endsWith(QStringLiteral(".sfv"), Qt::CaseInsensitive);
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
      const QStringList paths = DroppedPaths(drag->mimeData());
      if (!paths.isEmpty() && accepts_(paths)) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = DroppedPaths(drop->mimeData());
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
