// The hover glow of the command labels: a pure colour rule, and colours as
// 24-bit values written 0x00BBGGRR (blue high, red low; white 0xFFFFFF).
#pragma once

#include <QColor>

namespace zelvo::desk {

inline constexpr unsigned kWhite = 0xFFFFFFu;

// The glow colour for a mouse at x, y over a command label of the given size;
// `label_index` is 1, 2 or 3 (they differ in their aspect factor). Needs
// width >= height > 0, which the fixed layout guarantees; other sizes give white.
unsigned GlowColor(int label_index, int x, int y, int width, int height);

// Whether a label at `current` takes the glow colour `glow` (they differ by more than 50).
bool GlowChanges(unsigned current, unsigned glow);

unsigned ToColorRef(const QColor& color);
QColor FromColorRef(unsigned color);

}  // namespace zelvo::desk
