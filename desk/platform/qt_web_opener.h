// Opens a web page in the user's default browser.
#pragma once

#include "platform/web_opener.h"

namespace zelvo::desk {

class QtWebOpener : public WebOpener {
 public:
  void Open(const QUrl& url) override;
};

}  // namespace zelvo::desk
