#include "window/art_pixmap.h"

namespace zelvo::desk {
namespace {

constexpr qreal kLargeRatio = 2.0;

// "name@2x.png" for "name.png".
QString LargeName(const QString& resource) {
  const qsizetype dot = resource.lastIndexOf(u'.');
  const qsizetype slash = resource.lastIndexOf(u'/');
  if (dot <= slash) return resource + QStringLiteral("@2x");
  return resource.left(dot) + QStringLiteral("@2x") + resource.mid(dot);
}

}  // namespace

QPixmap ArtPixmap(const QString& resource, qreal ratio) {
  if (ratio > 1.0) {
    QPixmap large(LargeName(resource));
    if (!large.isNull()) {
      if (!qFuzzyCompare(ratio, kLargeRatio)) {
        const QSize size = (QSizeF(large.size()) * (ratio / kLargeRatio)).toSize();
        large = large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      large.setDevicePixelRatio(ratio);
      return large;
    }
  }
  return QPixmap(resource);
}

}  // namespace zelvo::desk
