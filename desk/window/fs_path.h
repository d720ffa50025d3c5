// File-system paths as the bytes the system gives them. Names that are not
// valid UTF-8 are kept as their bytes wherever a path is stored or opened and
// are only shown with replacement characters.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace zelvo::desk {

// The path's bytes as text for the screen (invalid bytes become U+FFFD).
QString DisplayPath(const QByteArray& path);

// The bytes of a path the user typed or a dialog chose.
QByteArray FsPath(const QString& path);
// The same as a string, for the engine and the format layer.
std::string FsName(const QString& path);

// `path` made absolute against the current directory (not cleaned, so the
// system resolves it as it would the relative path).
QByteArray AbsoluteFsPath(const QByteArray& path);

// An absolute path without ".", ".." or doubled "/" (".." is taken by name,
// as QDir::cleanPath does).
QByteArray CleanFsPath(const QByteArray& absolute);

// True when both paths name the same file: the same device and inode where
// both exist, else the same cleaned absolute path.
bool IsSameFile(const QByteArray& a, const QByteArray& b);

// `folder` joined with `name`, with one "/" between them; for paths as bytes
// (QByteArray) or as text (QString).
template <typename Path>
Path JoinPath(const Path& folder, const Path& name) {
  if (folder.endsWith('/')) return folder + name;
  return folder + '/' + name;
}

// The part of `path` after its last "/", as bytes or as text.
template <typename Path>
Path BareName(const Path& path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace zelvo::desk
