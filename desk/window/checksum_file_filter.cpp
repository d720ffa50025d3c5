#include "window/checksum_file_filter.h"

#include <QStringList>

#include "zelvo/list_names.h"

namespace zelvo::desk {

QString ChecksumFilesFilter() {
  QStringList patterns;
  for (const ListNamePattern& pattern : ChecksumListPatterns()) {
    patterns << QString::fromStdString(pattern.glob);
  }
  return QStringLiteral("Checksum Files (") + patterns.join(u' ') + u')';
}

}  // namespace zelvo::desk
