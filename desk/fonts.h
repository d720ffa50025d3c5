// The window asks for "MS Sans Serif" and "Courier New" by name; these
// substitutes make them render alike on every machine.
#pragma once

namespace zelvo::desk {

void RegisterFontSubstitutes();

}  // namespace zelvo::desk
