#include "modes/create_rules.h"

#include <QFile>
#include <algorithm>

#include "window/fs_path.h"
#include "zelvo/ascii_case.h"
#include "zelvo/digest_lines.h"

namespace zelvo::desk {
namespace {

constexpr int kMp3NameLimit = 64;
// The volume question names this many files at most.
constexpr qsizetype kNamedFiles = 10;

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

std::optional<DigestAlgorithm> DigestListOfName(const QString& path) {
  if (LacksFileName(path)) return std::nullopt;
  return AlgorithmOfListName(QFile::encodeName(BareName(path)).toStdString());
}

QString CompleteSfvName(const QString& text) {
  if (LacksFileName(text) || DigestListOfName(text)) return text;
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

QByteArray SfvNameForFolder(const QByteArray& folder) {
  QByteArray trimmed = folder;
  while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
  const QByteArray name = BareName(trimmed);
  return (trimmed == "/" ? QByteArray() : trimmed) + '/' + name + ".sfv";
}

QByteArray CommonFolder(const QList<QByteArray>& folders) {
  if (folders.isEmpty()) return {};
  QList<QByteArray> common = CleanFsPath(folders.first()).split('/');
  for (const QByteArray& folder : folders) {
    const QList<QByteArray> parts = CleanFsPath(folder).split('/');
    qsizetype same = 0;
    while (same < common.size() && same < parts.size() && common[same] == parts[same]) ++same;
    common.resize(same);
  }
  const QByteArray joined = common.join('/');
  return joined.isEmpty() ? QByteArrayLiteral("/") : joined;
}

QString VolumeQuestionForMany(const QStringList& names) {
  const qsizetype count = names.size();
  QString text = count == 1
                     ? QStringLiteral("Add 1 file that is not part of a RAR archive or MP3 set?")
                     : QStringLiteral("Add %1 files that are not part of a RAR archive or MP3 set?")
                           .arg(count);
  text += u'\n';
  for (qsizetype i = 0; i < std::min(count, kNamedFiles); ++i) text += u'\n' + names[i];
  if (count > kNamedFiles) text += QStringLiteral("\nand %1 more").arg(count - kNamedFiles);
  return text;
}

}  // namespace zelvo::desk
