// The pictures of the artwork, sharp on screens of any pixel density.
#pragma once

#include <QPixmap>
#include <QString>

namespace zelvo::desk {

// The picture in `resource` (":/art/intro.png") for a device-pixel ratio of
// `ratio`. Above 1 the picture drawn at twice the size ("intro@2x.png") is
// taken where there is one, brought to the ratio's size when that is not 2, and
// given the ratio, so it covers the 1x picture's size sharply. At 1, or without
// a larger picture, the picture itself.
QPixmap ArtPixmap(const QString& resource, qreal ratio);

}  // namespace zelvo::desk
