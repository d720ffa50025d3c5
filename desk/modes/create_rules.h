// The text rules of the create mode: how the SFV file's name is completed and
// which added files are asked about. Pure functions, so tests read them as tables.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "zelvo/digest.h"

namespace zelvo::desk {

// `path` with the ASCII letters of its file-name part (after the last "/")
// lower-cased; the folder part stays as written, since folder names differ by
// case on this file system.
QString LowerFileNamePart(const QString& path);

// The digest list a name asks for, as the readers tell it from a name: an
// extension or a list name the digest registry gives an algorithm (".sha256",
// ".b3", "SHA256SUMS", in any letter case). None for an SFV (".sfv", and every
// other name).
std::optional<DigestAlgorithm> DigestListOfName(const QString& path);

// The SFV name as the user left it in the edit: ".sfv" appended when the text
// holds no "." anywhere (folder part included), then its file-name part
// lower-cased. A text whose file-name part is empty (it ends in "/") is kept
// as it stands: it names no file. So is a name that asks for a digest list
// (DigestListOfName): "SHA256SUMS" keeps its letters.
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
QByteArray SfvNameForFolder(const QByteArray& folder);

// The deepest folder that holds all of `folders` (absolute paths, as bytes),
// each of them counting as inside itself; "/" at least, empty for none given.
QByteArray CommonFolder(const QList<QByteArray>& folders);

// The one volume question for files added at once, naming them: the first ten
// `names`, then how many more there are.
QString VolumeQuestionForMany(const QStringList& names);

// The list's order: alphabetical, letters compared without regard to case.
// SortsBefore(a, b) is SortKey(a) < SortKey(b); sorting many entries compares
// keys made once per entry.
QString SortKey(const QString& entry);
bool SortsBefore(const QString& a, const QString& b);

// Where `entry` goes in `sorted` so that the list stays in alphabetical order,
// letters compared without regard to case; after entries that compare equal.
int SortedInsertIndex(const QStringList& sorted, const QString& entry);

}  // namespace zelvo::desk
