#include "fonts.h"

#include <QFont>
#include <QString>

namespace zelvo::desk {

void RegisterFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

}  // namespace zelvo::desk
