#include "platform/key_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace zelvo::desk {

QString FileKeyStore::FolderOf(const QString& key) const {
  const QStringList parts = key.split(u'\\');
  for (const QString& part : parts) {
    if (part.isEmpty() || part == u"." || part == u".." || part.contains(u'/')) return {};
  }
  return root_ + u'/' + parts.join(u'/');
}

bool FileKeyStore::CreateKey(const QString& key) {
  const QString folder = FolderOf(key);
  return !folder.isEmpty() && QDir().mkpath(folder);
}

bool FileKeyStore::OpenKey(const QString& key) {
  const QString folder = FolderOf(key);
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  return info.isDir() && info.isExecutable();
}

bool FileKeyStore::SetDefaultValue(const QString& key, const QString& value) {
  const QString folder = FolderOf(key);
  if (folder.isEmpty()) return false;
  QSaveFile file(folder + u'/' + QString::fromUtf16(kValueFileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = value.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<QString> FileKeyStore::DefaultValue(const QString& key) const {
  const QString folder = FolderOf(key);
  if (folder.isEmpty()) return std::nullopt;
  QFile file(folder + u'/' + QString::fromUtf16(kValueFileName));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

}  // namespace zelvo::desk
