// File-system paths as the bytes the system gives them. Names that are not
// valid UTF-8 are kept as their bytes wherever a path is stored or opened and
// are only shown with replacement characters.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvo::desk {

// The path's bytes as text for the screen (invalid bytes become U+FFFD).
QString DisplayPath(const QByteArray& path);

// The bytes of a path the user typed or a dialog chose.
QByteArray FsPath(const QString& path);

// `path` made absolute against the current directory (not cleaned, so the
// system resolves it as it would the relative path).
QByteArray AbsoluteFsPath(const QByteArray& path);

// An absolute path without ".", ".." or doubled "/" (".." is taken by name,
// as QDir::cleanPath does).
QByteArray CleanFsPath(const QByteArray& absolute);

// True when both paths name the same file: the same device and inode where
// both exist, else the same cleaned absolute path.
bool IsSameFile(const QByteArray& a, const QByteArray& b);

// `folder` joined with `name`, with one "/" between them.
QByteArray JoinFsPath(const QByteArray& folder, const QByteArray& name);

// The part of `path` after its last "/".
QByteArray FsBareName(const QByteArray& path);

}  // namespace zelvo::desk
