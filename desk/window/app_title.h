// The application's title: caption of the main window and of the error boxes.
#pragma once

#include <QString>

namespace zelvo::desk {

inline const QString kApplicationTitle = QStringLiteral("Zelvo v1.2");

}  // namespace zelvo::desk
