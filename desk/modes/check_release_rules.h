// The texts of a whole-release check: the lines it writes to its two panes for
// each verdict, the name cut and the summary. Pure functions, so tests read
// them as tables.
#pragma once

#include <QString>
#include <cstdint>

namespace zelvo::desk {

// The counters of one run; good files are the rest of the processed ones.
struct ReleaseCounts {
  int processed = 0;
  int bad = 0;
  int missing = 0;
  int good() const { return processed - bad - missing; }
};

// "Processing SFV file <name>..."
QString ProcessingSfvLine(const QString& sfv_name);
// "Processing <name>..." (the whole name)
QString EntryProcessingLine(const QString& name);

// What the panes show of a listed name at most: its first 255 characters.
// The whole name is read, however long.
inline constexpr int kPaneNameCharacters = 255;

// A name as the GOOD and BAD texts show it: its first 12 characters.
QString CutName(const QString& name);

// "<cut name> ... local CRC32 = 0x<CRC> ... match  -> file is GOOD"
QString GoodResultLine(const QString& name, std::uint32_t crc);
// "<cut name> ... local CRC32 = 0x<CRC> ... failed -> file is BAD"
QString BadResultLine(const QString& name, std::uint32_t crc);
// "BAD    : <cut name> (filesize <size>)"
QString BadListLine(const QString& name, std::uint64_t size);
// "<name> ... local CRC32 = 00000000 ... not found ->   MiSSiNG" (the whole name)
QString MissingResultLine(const QString& name);
// "MISSING: <name>" (the whole name)
QString MissingListLine(const QString& name);

// "[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]"
QString SummaryLine(const ReleaseCounts& counts);

}  // namespace zelvo::desk
