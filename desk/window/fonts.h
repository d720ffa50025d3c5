// The window asks for "MS Sans Serif" and "Courier New" by name; these
// substitutes make them render alike on every machine.
#pragma once

#include <QFont>
#include <QString>

namespace zelvo::desk {

void RegisterFontSubstitutes();

// A font of the given family whose characters are `pixel_height` pixels high.
QFont PixelFont(const QString& family, int pixel_height);

// The window's default font: "MS Sans Serif", 11 pixels high. The substitute
// runs a little wider than the old bitmap face, so it is narrowed slightly to
// keep texts such as the check box captions inside their fixed sizes.
QFont WindowFont();

}  // namespace zelvo::desk
