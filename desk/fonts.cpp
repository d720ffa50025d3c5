#include "fonts.h"

#include <QFont>
#include <QString>

namespace zelvo::desk {

// Liberation Sans has the widths of the classic Windows sans-serif faces, so the
// command texts fit their fixed labels (DejaVu Sans runs about 10% wider).
void RegisterFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

}  // namespace zelvo::desk
