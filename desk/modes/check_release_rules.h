// The texts of a whole-release check: the lines it writes to its two panes for
// each verdict, the name cut and the summary. Pure functions, so tests read
// them as tables.
#pragma once

#include <QString>
#include <cstdint>

namespace zelvo::desk {

// The counters of one run; good files are the rest of the processed ones.
// Not checked: lines of a digest list whose algorithm is not supported, that
// fit no line form, or that stand outside the signed part.
struct ReleaseCounts {
  int processed = 0;
  int bad = 0;
  int missing = 0;
  int not_checked = 0;
  int good() const { return processed - bad - missing - not_checked; }
};

// "Processing SFV file <name>..."
QString ProcessingSfvLine(const QString& sfv_name);
// "Processing checksum file <name>..." (a digest list)
QString ProcessingChecksumFileLine(const QString& list_name);
// "Processing <name>..." (the whole name)
QString EntryProcessingLine(const QString& name);

// What the panes show of a listed name at most: its first 255 characters.
// The whole name is read, however long.
inline constexpr int kPaneNameCharacters = 255;

// A name from a digest list as the panes show it: its LF and CR (coreutils
// escapes them in its lines) as "\n" and "\r", so that it stays on one line.
QString OneLineName(const QString& name);

// "<name> ... local CRC32 = 0x<CRC> ... match  -> file is GOOD"
QString GoodResultLine(const QString& name, std::uint32_t crc);
// "<name> ... local CRC32 = 0x<CRC> ... failed -> file is BAD"
QString BadResultLine(const QString& name, std::uint32_t crc);
// "BAD    : <name> (filesize <size>)"
QString BadListLine(const QString& name, std::uint64_t size);
// "<name> ... local CRC32 = 00000000 ... not found ->   MiSSiNG" (the whole name)
QString MissingResultLine(const QString& name);
// "MISSING: <name>" (the whole name)
QString MissingListLine(const QString& name);

// A digest list's entries: the SFV entries' texts with "local <ALGO> = <hex>"
// in place of "local CRC32 = 0x<CRC>" (`algorithm`: its tag, "SHA256").
// "<name> ... local <ALGO> = <hex> ... match  -> file is GOOD"
QString GoodDigestResultLine(const QString& name, const QString& algorithm, const QString& hex);
// "<name> ... local <ALGO> = <hex> ... failed -> file is BAD"
QString BadDigestResultLine(const QString& name, const QString& algorithm, const QString& hex);
// "<name> ... local <ALGO> = 00000000 ... not found ->   MiSSiNG" (the whole name)
QString MissingDigestResultLine(const QString& name, const QString& algorithm);
// "<name> ... <ALGO> is not supported -> not checked" (the whole name; the tag as written)
QString NotSupportedResultLine(const QString& name, const QString& algorithm);

// "Line <n> ... not a checksum line -> not checked": a digest list's line that
// fits no line form.
QString NotAChecksumResultLine(std::uint64_t line_number);
// "Text outside the signed part left out -> not checked", once per list.
QString OutsideSignedPartLine();

// "[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]", and
// " - [ <n> not checked ]" after it when lines were not checked.
QString SummaryLine(const ReleaseCounts& counts);
// The line under the summary of a run that did not check every file:
// "Not every file could be checked!"; empty when it checked every file.
QString NotEveryFileCheckedLine(int not_checked);

}  // namespace zelvo::desk
