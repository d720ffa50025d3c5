// The rules of the single-file check: which files the browser adds without a
// question, how a target is looked up in the SFV file, and the texts of the
// results. Pure functions, so tests read them as tables.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "zelvo/line_reader.h"

namespace zelvo::desk {

// True when adding `path` to the target list needs a Yes: none of ".0", ".R",
// ".M" (any case) stands anywhere in it, folder part included. The marks are
// those of the create mode's volume question.
bool AsksNotListedQuestion(const QString& path);

// kNotChecked: the digest list names the target in a line whose algorithm
// is not supported.
enum class TargetVerdict { kGood, kBad, kNotListed, kNotChecked };

// Reads `sfv` from its start until the first line that names the target: a
// line without ";" (its first 250 characters, upper-cased) in which the
// upper-cased `name` stands as a whole name, at the start or after "/" or "\",
// followed by a blank or the line's end. That line alone decides: good when it
// holds `crc` as eight hexadecimal digits. A target with no CRC (the file is
// not there) is bad whenever a line names it. No such line: not listed.
// Throws FileError when `sfv` does.
TargetVerdict LookUpTarget(ByteSource& sfv, const std::string& name,
                           std::optional<std::uint32_t> crc);

// What Status3 shows of a target's name at most: its first 250 characters.
inline constexpr int kStatusNameCharacters = 250;

// "( Processing file <name> )"
QString TargetProcessingLine(const QString& name);
// "GOOD      : <name>", "BAD       : <name>", "NOT LISTED: <name>" or
// "NOT CHECKED: <name> (<algorithm> is not supported)" (`algorithm`: the
// line's tag as written).
QString ResultLine(TargetVerdict verdict, const QString& name, const QString& algorithm = {});
// "[ <tested> files tested ] - [ <good> good ] - [ <failed> bad/not listed ]",
// and " - [ <n> not checked ]" after it when targets were not checked (they
// count among the tested, in neither good nor failed).
QString SummaryLine(int tested, int failed, int not_checked = 0);

}  // namespace zelvo::desk
