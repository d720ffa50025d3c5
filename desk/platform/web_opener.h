// Opens the product's web page; tests record the call instead.
#pragma once

#include <QUrl>

namespace zelvo::desk {

class WebOpener {
 public:
  virtual ~WebOpener() = default;
  virtual void Open(const QUrl& url) = 0;
};

}  // namespace zelvo::desk
