#include "platform/qt_web_opener.h"

#include <QDesktopServices>

namespace zelvo::desk {

void QtWebOpener::Open(const QUrl& url) {
  // The outcome is not reported: a page that cannot be opened shows nothing.
  QDesktopServices::openUrl(url);
}

}  // namespace zelvo::desk
