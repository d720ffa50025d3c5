// The text rules of the create mode: how the SFV file's name is completed and
// which added files are asked about. Pure functions, so tests read them as tables.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvo::desk {

// `path` with the ASCII letters of its file-name part (after the last "/")
// lower-cased; the folder part stays as written, since folder names differ by
// case on this file system.
QString LowerFileNamePart(const QString& path);

// The SFV name as the user left it in the edit: ".sfv" appended when the text
// holds no "." anywhere (folder part included), then its file-name part
// lower-cased. A text whose file-name part is empty (it ends in "/") is kept
// as it stands: it names no file.
QString CompleteSfvName(const QString& text);

// True when `name` names no file: empty, or ending in "/".
bool LacksFileName(const QString& name);

// True when `path` looks like no part of a RAR volume set or MP3 set: none of
// ".0", ".R", ".M" (any case) stands anywhere in it, folder part included.
bool AsksVolumeQuestion(const QString& path);

// True when the bare name is longer than 64 characters and the path holds
// ".MP3" (any case).
bool AsksMp3LengthQuestion(const QString& path);

// The SFV name preset when files come from the command line: inside `folder`,
// named after it ("/m/Album" gives "/m/Album/Album.sfv").
QString SfvNameForFolder(const QString& folder);

// The one volume question for `count` files added at once.
QString VolumeQuestionForMany(int count);

// The list's order: alphabetical, letters compared without regard to case.
// SortsBefore(a, b) is SortKey(a) < SortKey(b); sorting many entries compares
// keys made once per entry.
QString SortKey(const QString& entry);
bool SortsBefore(const QString& a, const QString& b);

// Where `entry` goes in `sorted` so that the list stays in alphabetical order,
// letters compared without regard to case; after entries that compare equal.
int SortedInsertIndex(const QStringList& sorted, const QString& entry);

}  // namespace zelvo::desk
