// File-system paths as the bytes the system gives them. Names that are not
// valid UTF-8 are kept as their bytes wherever a path is stored or opened and
// are only shown with replacement characters.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <string>

namespace zelvo::desk {

// The path's bytes as text for the screen (invalid bytes become U+FFFD).
QString DisplayPath(const QByteArray& path);

// The bytes of a path the user typed or a dialog chose.
QByteArray FsPath(const QString& path);
// The same as a string, for the engine and the format layer.
std::string FsName(const QString& path);

// The current directory's bytes.
QByteArray CurrentFsDirectory();

// True when `path` names a folder (links followed).
bool IsFsFolder(const QByteArray& path);

// The names of the regular files in `folder` (links to them included), as bytes
// in byte order; names starting with "." only when `with_hidden`.
QList<QByteArray> FileNamesIn(const QByteArray& folder, bool with_hidden);

// `path` made absolute against the current directory (not cleaned, so the
// system resolves it as it would the relative path).
QByteArray AbsoluteFsPath(const QByteArray& path);

// An absolute path without ".", ".." or doubled "/" (".." is taken by name,
// as QDir::cleanPath does).
QByteArray CleanFsPath(const QByteArray& absolute);

// The folder that holds `path` (an absolute path): its cleaned path without
// the last name; "/" for a name in the root.
QByteArray ParentFolder(const QByteArray& path);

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
