#include "modes/create_rules.h"

#include <QFile>
#include <algorithm>

#include "window/fs_path.h"
#include "zelvo/ascii_case.h"

namespace zelvo::desk {
namespace {

constexpr int kMp3NameLimit = 64;

// The path's file-system bytes with ASCII letters upper-cased.
std::string UpperBytes(const QString& path) {
  return AsciiUpper(QFile::encodeName(path).toStdString());
}

}  // namespace

QString LowerFileNamePart(const QString& path) {
  QString lowered = path;
  for (qsizetype i = path.lastIndexOf(u'/') + 1; i < lowered.size(); ++i) {
    const char16_t c = lowered[i].unicode();
    if (c < 0x80) lowered[i] = QChar(AsciiLowerChar(static_cast<char>(c)));
  }
  return lowered;
}

QString CompleteSfvName(const QString& text) {
  if (LacksFileName(text)) return text;
  QString name = text;
  if (!name.contains(u'.')) name += QStringLiteral(".sfv");
  return LowerFileNamePart(name);
}

bool LacksFileName(const QString& name) {
  return name.isEmpty() || name.endsWith(u'/');
}

bool AsksVolumeQuestion(const QString& path) {
  const std::string upper = UpperBytes(path);
  return upper.find(".0") == std::string::npos && upper.find(".R") == std::string::npos &&
         upper.find(".M") == std::string::npos;
}

bool AsksMp3LengthQuestion(const QString& path) {
  const QString name = BareName(path);
  const qsizetype characters = name.toUcs4().size();
  return characters > kMp3NameLimit && UpperBytes(path).find(".MP3") != std::string::npos;
}

QString SortKey(const QString& entry) {
  return entry.toCaseFolded();
}

bool SortsBefore(const QString& a, const QString& b) {
  return SortKey(a) < SortKey(b);
}

int SortedInsertIndex(const QStringList& sorted, const QString& entry) {
  // After every entry that sorts the same, so equal names keep their order of adding.
  const auto after = std::upper_bound(sorted.begin(), sorted.end(), entry, SortsBefore);
  return static_cast<int>(after - sorted.begin());
}

QString SfvNameForFolder(const QString& folder) {
  QString trimmed = folder;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  const QString name = BareName(trimmed);
  return (trimmed == u"/" ? QString() : trimmed) + u'/' + name + QStringLiteral(".sfv");
}

QString VolumeQuestionForMany(int count) {
  return QStringLiteral("Add %1 files that are not part of a RAR archive or MP3 set?").arg(count);
}

}  // namespace zelvo::desk
