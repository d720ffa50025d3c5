/*
 * Turns path bytes into screen text and back and works out absolute, cleaned forms by name alone;
 * only CurrentDirectory and IsSameFile ask the system.
 */
#include "window/fs_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QList>
#include <vector>

namespace zelvo::desk {
namespace {

QByteArray CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only a buffer that is too small is worth a retry; any other failure, such as a removed
    // directory, falls back to "/".
    if (errno != ERANGE) return QByteArrayLiteral("/");
    buffer.resize(buffer.size() * 2);
  }
  return QByteArray(buffer.data());
}

}  // namespace

QString DisplayPath(const QByteArray& path) {
  return QFile::decodeName(path);
}

QByteArray FsPath(const QString& path) {
  return QFile::encodeName(path);
}

std::string FsName(const QString& path) {
  return FsPath(path).toStdString();
}

QByteArray AbsoluteFsPath(const QByteArray& path) {
  return path.startsWith('/') ? path : JoinPath(CurrentDirectory(), path);
}

QByteArray CleanFsPath(const QByteArray& absolute) {
  QList<QByteArray> parts;
  for (const QByteArray& part : absolute.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing left to remove, so "/../a//b/./c/.." gives "/a/b".
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  return '/' + parts.join('/');
}

bool IsSameFile(const QByteArray& a, const QByteArray& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Reached when either stat fails, as for an output file not yet written.
  return CleanFsPath(AbsoluteFsPath(a)) == CleanFsPath(AbsoluteFsPath(b));
}

}  // namespace zelvo::desk
