// The text rules of the create mode: how the SFV file's name is completed and
// which added files are asked about. Pure functions, so tests read them as tables.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvo::desk {

// ASCII letters A-Z become a-z; every other character stays.
QString AsciiLower(const QString& text);

// The SFV name as the user left it in the edit: ".sfv" appended when the text
// holds no "." anywhere (folder part included), then lower-cased.
QString CompleteSfvName(const QString& text);

// The part of `path` after its last "/".
QString BareName(const QString& path);

// True when `path` looks like no part of a RAR volume set or MP3 set: none of
// ".0", ".R", ".M" (any case) stands anywhere in it, folder part included.
bool AsksVolumeQuestion(const QString& path);

// True when the bare name is longer than 64 characters and the path holds
// ".MP3" (any case).
bool AsksMp3LengthQuestion(const QString& path);

// Where `entry` goes in `sorted` so that the list stays in alphabetical order,
// letters compared without regard to case; after entries that compare equal.
int SortedInsertIndex(const QStringList& sorted, const QString& entry);

}  // namespace zelvo::desk
