#include "window/checksum_file_filter.h"

#include <QStringList>

#include "zelvo/digest_registry.h"

namespace zelvo::desk {

QString ChecksumFilesFilter() {
  QStringList patterns{QStringLiteral("*.sfv")};
  const auto add = [&patterns](const QString& pattern) {
    if (!patterns.contains(pattern)) patterns << pattern;
  };
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) {
      add(u'*' + QString::fromStdString(extension));
    }
  }
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& name : row.list_names) {
      add(QString::fromStdString(name));
      add(QString::fromStdString(name) + QStringLiteral(".txt"));
    }
  }
  // Lists of several algorithms, named for none (Fedora's *-CHECKSUM,
  // Gentoo's *.DIGESTS, SHA256SUMS-like names of any tool).
  for (const char* pattern : {"*SUMS", "*-CHECKSUM", "*.DIGESTS"})
    add(QString::fromLatin1(pattern));
  return QStringLiteral("Checksum Files (") + patterns.join(u' ') + u')';
}

}  // namespace zelvo::desk
