#include "window/viewer_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <stdexcept>

namespace zelvo::desk {
namespace {

// Lines that are not UTF-8 come from the platform the SFV files were made on:
// they are Windows-1252 (0x80 is the euro sign). The five bytes that code page
// leaves undefined keep their Latin-1 code points, so no byte is dropped.
QString DecodeLine(QByteArrayView line, QStringDecoder& windows_1252) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(line);
  if (!utf8.hasError()) return text;
  if (!windows_1252.isValid()) return QString::fromLatin1(line);
  text = windows_1252.decode(line);
  if (text.size() != line.size()) return QString::fromLatin1(line);
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QChar::ReplacementCharacter) text[i] = QChar::fromLatin1(line[i]);
  }
  return text;
}

}  // namespace

QString ViewerText(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  qsizetype start = 0;
  qsizetype i = 0;
  const qsizetype size = bytes.size();
  QStringDecoder windows_1252("windows-1252", QStringDecoder::Flag::Stateless);
  while (i < size) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    text += DecodeLine(QByteArrayView(bytes).sliced(start, i - start), windows_1252);
    i += (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? 2 : 1;
    start = i;
    if (i < size) text += u'\n';
  }
  if (start < size) text += DecodeLine(QByteArrayView(bytes).sliced(start), windows_1252);
  return text;
}

QString LoadViewerText(const QByteArray& path, const QString& shown_name) {
  // Opened by its bytes: a name that is not UTF-8 has no QString that QFile would open.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  QFile file;
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(shown_name).toStdString());
  }
  // One byte more than the capacity tells a file that is too long, without
  // reading all of a large one.
  const QByteArray bytes = file.read(kMemoCapacityBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(shown_name).toStdString());
  }
  if (bytes.size() > kMemoCapacityBytes) throw std::runtime_error("Text exceeds memo capacity");
  return ViewerText(bytes);
}

}  // namespace zelvo::desk
