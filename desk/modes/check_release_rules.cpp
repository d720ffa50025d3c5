#include "modes/check_release_rules.h"

#include "window/status_pane.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

QString LocalCrcText(std::uint32_t crc) {
  return QStringLiteral(" ... local CRC32 = 0x") + QString::fromStdString(FormatCrc(crc)) +
         QStringLiteral(" ");
}

QString LocalDigestText(const QString& algorithm, const QString& value) {
  return QStringLiteral(" ... local ") + algorithm + QStringLiteral(" = ") + value +
         QStringLiteral(" ");
}

const QString kGoodEnd = QStringLiteral("... match  -> file is GOOD");
const QString kBadEnd = QStringLiteral("... failed -> file is BAD");
const QString kMissingEnd = QStringLiteral("... not found ->   MiSSiNG");

}  // namespace

QString ProcessingSfvLine(const QString& sfv_name) {
  return QStringLiteral("Processing SFV file ") + sfv_name + QStringLiteral("...");
}

QString EntryProcessingLine(const QString& name) {
  return QStringLiteral("Processing ") + name + QStringLiteral("...");
}

QString ProcessingChecksumFileLine(const QString& list_name) {
  return QStringLiteral("Processing checksum file ") + list_name + QStringLiteral("...");
}

QString OneLineName(const QString& name) {
  QString shown = name;
  shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
  return shown;
}

QString GoodResultLine(const QString& name, std::uint32_t crc) {
  return name + LocalCrcText(crc) + kGoodEnd;
}

QString BadResultLine(const QString& name, std::uint32_t crc) {
  return name + LocalCrcText(crc) + kBadEnd;
}

QString BadListLine(const QString& name, std::uint64_t size) {
  return QStringLiteral("BAD    : ") + name + QStringLiteral(" (filesize ") +
         QString::number(size) + QStringLiteral(")");
}

QString MissingResultLine(const QString& name) {
  return name + QStringLiteral(" ... local CRC32 = 00000000 ") + kMissingEnd;
}

QString MissingListLine(const QString& name) {
  return QStringLiteral("MISSING: ") + name;
}

QString GoodDigestResultLine(const QString& name, const QString& algorithm, const QString& hex) {
  return name + LocalDigestText(algorithm, hex) + kGoodEnd;
}

QString BadDigestResultLine(const QString& name, const QString& algorithm, const QString& hex) {
  return name + LocalDigestText(algorithm, hex) + kBadEnd;
}

QString MissingDigestResultLine(const QString& name, const QString& algorithm) {
  return name + LocalDigestText(algorithm, QStringLiteral("00000000")) + kMissingEnd;
}

QString NotSupportedResultLine(const QString& name, const QString& algorithm) {
  return name + QStringLiteral(" ... ") + algorithm +
         QStringLiteral(" is not supported -> not checked");
}

QString NotAChecksumResultLine(std::uint64_t line_number) {
  return QStringLiteral("Line %1 ... not a checksum line -> not checked").arg(line_number);
}

QString OutsideSignedPartLine() {
  return QStringLiteral("Text outside the signed part left out -> not checked");
}

QString SummaryLine(const ReleaseCounts& counts) {
  QString line =
      QStringLiteral("[ %1 files processed ] - [ %2 good ] - [ %3 bad ] - [ %4 missing ]")
          .arg(counts.processed)
          .arg(counts.good())
          .arg(counts.bad)
          .arg(counts.missing);
  if (counts.not_checked > 0)
    line += QStringLiteral(" - [ %1 not checked ]").arg(counts.not_checked);
  return line;
}

QString NotEveryFileCheckedLine(int not_checked) {
  return not_checked > 0 ? QStringLiteral("Not every file could be checked!") : QString();
}

}  // namespace zelvo::desk
