// The context actions "/reg" gives the user's file managers: Nautilus scripts,
// and Thunar custom actions merged into its uca.xml. Each action runs sfvdesk
// with one of its command-line entries (--check, --create, --check-files).
// "/unreg" takes them out again.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace zelvo::desk {

struct XdgFolders;

// `text` as one POSIX shell word: single-quoted, a "'" written '\''.
QString ShellQuoted(const QString& text);

// One Nautilus script: its file name (the menu entry) and its text.
struct NautilusScript {
  QString name;
  QByteArray text;
};
// The scripts that run `program_path` on the files Nautilus passes in
// NAUTILUS_SCRIPT_SELECTED_FILE_PATHS (one path a line).
std::vector<NautilusScript> NautilusScripts(const QString& program_path);

// What merging our actions into a uca.xml gave.
struct ThunarMerge {
  enum Outcome {
    Added,         // `text` is the file with our missing actions added
    AlreadyThere,  // every action of ours is there: nothing to write
    Malformed,     // not a readable list of actions: left alone
  } outcome = Malformed;
  QByteArray text;
};
// Adds the actions of ours that `uca` lacks (known by their unique ids) just
// before its closing </actions>; everything else stays byte for byte. An empty
// or blank `uca` (or no file) gives a new file with our actions only.
ThunarMerge MergeThunarActions(const QByteArray& uca, const QString& program_path);

// What taking our actions out of a uca.xml gave.
struct ThunarRemoval {
  enum Outcome {
    Removed,    // `text` is the file without our actions
    NoneThere,  // no action of ours is there: nothing to write
    Malformed,  // not a readable list of actions: left alone
  } outcome = Malformed;
  QByteArray text;
};
// Takes out every action of ours (known by its unique id) with the indentation
// and line end it stands on; everything else stays byte for byte.
ThunarRemoval RemoveThunarActions(const QByteArray& uca);

// Where the actions go for the user.
QString NautilusScriptsFolder(const XdgFolders& folders);
QString ThunarActionsFile(const XdgFolders& folders);

// Writes the Nautilus scripts (executable) and merges the Thunar actions,
// each file replaced atomically. Returns the lines to add to the confirmation
// box (the Thunar note when its uca.xml could not be read). Throws
// std::runtime_error when a file cannot be written.
QStringList AddFileManagerActions(const QString& program_path, const XdgFolders& folders);

// Removes our Nautilus scripts (the user's own stay) and takes our actions out
// of Thunar's uca.xml, replacing it atomically; a malformed uca.xml is left
// alone and missing files are no error. Throws std::runtime_error when a file
// cannot be read, removed or written.
void RemoveFileManagerActions(const XdgFolders& folders);

}  // namespace zelvo::desk
