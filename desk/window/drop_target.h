// Files dropped on a control (text/uri-list from a file manager): a filter that
// takes the drag when the control wants the files, and hands their local paths
// on once the drop is over, so the dragging program is not kept waiting.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace zelvo::desk {

// The local files a drag carries, in its order; empty when it carries none.
QStringList DroppedPaths(const QMimeData* data);

class DropTarget : public QObject {
  Q_OBJECT
 public:
  // Whether the control takes these paths now (false during a run, say).
  using Accepts = std::function<bool(const QStringList& paths)>;
  using Handler = std::function<void(const QStringList& paths)>;

  // Makes `control` take drops; the filter lives as long as the control.
  static DropTarget* Install(QWidget* control, Accepts accepts, Handler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DropTarget(QWidget* control, Accepts accepts, Handler handler);
  Accepts accepts_;
  Handler handler_;
};

// True when `path` names an SFV file by its extension (any letter case).
bool IsSfvPath(const QString& path);

}  // namespace zelvo::desk
