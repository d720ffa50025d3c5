/*
 * Works out a label's text colour from the mouse's weighted distance to its centre and converts
 * between QColor and 0x00BBGGRR values.
 */
#include "window/glow.h"

#include <cmath>
#include <cstdlib>

namespace zelvo::desk {

unsigned GlowColor(int label_index, int x, int y, int width, int height) {
  if (height <= 0 || width < height) return kWhite;
  const double dy = height / 2.0 - y;
  const double dx = width / 2.0 - x;
  // At least 1 after the check above, so the division below is sound; 185 x 33 gives 5.
  const int aspect = width / height;  // truncating integer division
  const double k = label_index == 1 ? aspect : 30.0 / aspect;
  const double d = std::sqrt(std::fabs(dy * dy + k * dx * dx));
  // nearbyint under the default rounding mode: an exact half goes to the even neighbour.
  const long r = std::lrint(d);
  long c = 255 - r;
  if (c < 0) c = 0;
  // Only the low, red byte drops, as c is at most 255: a distance of 1 gives c = 254 and 0xFFFF01,
  // which is cyan.
  return kWhite - static_cast<unsigned>(c);
}

bool GlowChanges(unsigned current, unsigned glow) {
  return std::labs(static_cast<long>(glow) - static_cast<long>(current)) > 50;
}

unsigned ToColorRef(const QColor& color) {
  return static_cast<unsigned>(color.blue()) << 16 | static_cast<unsigned>(color.green()) << 8 |
         static_cast<unsigned>(color.red());
}

QColor FromColorRef(unsigned color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                static_cast<int>(color >> 16 & 0xFF));
}

}  // namespace zelvo::desk
