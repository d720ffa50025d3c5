// The application's title: caption of the main window and of the error boxes.
#pragma once

#include <QString>

#include "zelvo/version.h"

namespace zelvo::desk {

inline const QString kApplicationTitle = QStringLiteral("Zelvo v" ZELVO_VERSION);

}  // namespace zelvo::desk
