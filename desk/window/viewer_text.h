// The viewer's text: a file's bytes as lines for the memo pane.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvo::desk {

// The largest file the viewer shows, in bytes: about 15000 SFV lines. Every
// shape of file up to this size is shown in well under a second
// (viewer_load_bench); an SFV file is a few kilobytes.
inline constexpr qint64 kMemoCapacityBytes = 1024 * 1024;

// CR LF, a lone LF and a lone CR each end a line. Each line is decoded as UTF-8
// when it is valid UTF-8 and as Windows-1252 otherwise (one character per
// byte, so no byte is dropped). Lines are joined with '\n'; a line end at the very end adds no
// line.
QString ViewerText(const QByteArray& bytes);

// Reads the file at `path` for the viewer. Throws std::runtime_error with
// "Cannot open file <shown_name>" when it cannot be read, or "Text exceeds memo
// capacity" when it holds more than kMemoCapacityBytes.
QString LoadViewerText(const QByteArray& path, const QString& shown_name);

}  // namespace zelvo::desk
