#include "modes/check_release_rules.h"

#include "window/status_pane.h"
#include "zelvo/sfv_lines.h"

namespace zelvo::desk {
namespace {

constexpr int kShownNameLength = 12;

QString LocalCrcText(std::uint32_t crc) {
  return QStringLiteral(" ... local CRC32 = 0x") + QString::fromStdString(FormatCrc(crc)) +
         QStringLiteral(" ");
}

}  // namespace

QString ProcessingSfvLine(const QString& sfv_name) {
  return QStringLiteral("Processing SFV file ") + sfv_name + QStringLiteral("...");
}

QString EntryProcessingLine(const QString& name) {
  return QStringLiteral("Processing ") + name + QStringLiteral("...");
}

QString CutName(const QString& name) {
  return LeftCharacters(name, kShownNameLength);
}

QString GoodResultLine(const QString& name, std::uint32_t crc) {
  return CutName(name) + LocalCrcText(crc) + QStringLiteral("... match  -> file is GOOD");
}

QString BadResultLine(const QString& name, std::uint32_t crc) {
  return CutName(name) + LocalCrcText(crc) + QStringLiteral("... failed -> file is BAD");
}

QString BadListLine(const QString& name, std::uint64_t size) {
  return QStringLiteral("BAD    : ") + CutName(name) + QStringLiteral(" (filesize ") +
         QString::number(size) + QStringLiteral(")");
}

QString MissingResultLine(const QString& name) {
  return name + QStringLiteral(" ... local CRC32 = 00000000 ... not found ->   MiSSiNG");
}

QString MissingListLine(const QString& name) {
  return QStringLiteral("MISSING: ") + name;
}

QString SummaryLine(const ReleaseCounts& counts) {
  return QStringLiteral("[ %1 files processed ] - [ %2 good ] - [ %3 bad ] - [ %4 missing ]")
      .arg(counts.processed)
      .arg(counts.good())
      .arg(counts.bad)
      .arg(counts.missing);
}

}  // namespace zelvo::desk
