// Files dropped on a control (text/uri-list from a file manager): a filter that
// takes the drag when the control wants the files, and hands their local paths
// on once the drop is over, so the dragging program is not kept waiting.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

namespace zelvo::desk {

// The local files a drag carries, in its order, as the bytes of their paths;
// empty when it carries none. Read from the text/uri-list itself: QMimeData's
// URLs lose the bytes of a name that is not UTF-8.
QList<QByteArray> DroppedPaths(const QMimeData* data);

// The local path of one line of a text/uri-list (a "file:" URI with no host or
// "localhost"), percent-decoded to its bytes; empty for any other line.
QByteArray LocalPathOfUri(const QByteArray& uri);

class DropTarget : public QObject {
  Q_OBJECT
 public:
  // Whether the control takes these paths now (false during a run, say).
  using Accepts = std::function<bool(const QList<QByteArray>& paths)>;
  using Handler = std::function<void(const QList<QByteArray>& paths)>;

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
bool IsSfvPath(const QByteArray& path);
// True when `path` names a file the check modes read by its name: an SFV, or
// a digest list (.md5, .sha256, ..., SHA256SUMS and the like, any letter case);
// IsChecksumListName for the bytes of a path.
bool IsChecksumListPath(const QByteArray& path);

// True when the file at `path` is a checksum list by its name or by the start
// of its content (IsChecksumListContent); false for one that cannot be read.
bool IsChecksumListFile(const QByteArray& path);

}  // namespace zelvo::desk
