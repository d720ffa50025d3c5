#include "window/fonts.h"

namespace zelvo::desk {

// Liberation Sans has the widths of the classic Windows sans-serif faces, so the
// command texts fit their fixed labels (DejaVu Sans runs about 10% wider).
void RegisterFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

QFont PixelFont(const QString& family, int pixel_height) {
  QFont font(family);
  font.setPixelSize(pixel_height);
  // Set, not inherited: only the window's own default font is narrowed.
  font.setStretch(QFont::Unstretched);
  return font;
}

QFont WindowFont() {
  QFont font = PixelFont(QStringLiteral("MS Sans Serif"), 11);
  font.setStretch(92);
  return font;
}

}  // namespace zelvo::desk
