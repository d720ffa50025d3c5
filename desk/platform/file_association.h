// "/reg": the file-type keys for ".sfv" in the key store, and the freedesktop
// association made from them for the user (MIME type, desktop entry, icons,
// default application, caches). "/unreg": all of it taken away again.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/key_store.h"

namespace zelvo::desk {

// The user's XDG base folders.
struct XdgFolders {
  QString config_home;  // $XDG_CONFIG_HOME, else ~/.config
  QString data_home;    // $XDG_DATA_HOME, else ~/.local/share

  static XdgFolders FromEnvironment();
  // Where the file-type keys are kept.
  QString KeyStoreRoot() const { return config_home + QStringLiteral("/zelvo/classes"); }
};

// One key and the string its default value is set to.
struct KeyRow {
  QString key;
  QString value;
};

// The open command: the program's path in double quotes, a blank, "%1" in double quotes.
QString OpenCommand(const QString& program_path);
// The eight rows for ".sfv", in the order they are written.
std::vector<KeyRow> SfvKeyRows(const QString& program_path);

// Writes the rows in order. A key that cannot be created stops the writing
// with "Failed to create key <key>"; a key that can be created but not opened
// has its value skipped; a value that cannot be set stops the writing with
// "Failed to set data for ''". Rows written before a stop stay written.
// Throws std::runtime_error with that text.
void WriteKeyRows(KeyStore& store, const std::vector<KeyRow>& rows);

// The program named in an open command, or an empty string when the command
// does not have the open command's form.
QString ProgramOfOpenCommand(const QString& command);

// The TryExec value of a desktop entry naming `program_path` (a string value:
// backslashes doubled; control characters cannot be named).
QString DesktopTryExec(const QString& program_path);

// The Exec value of a desktop entry that runs `program_path` with one file:
// the path as it is, or quoted and escaped where a reserved character (a
// blank, a quote, '$'...) asks for it, as desktop entries require; then "%f".
QString DesktopExec(const QString& program_path);

// `mimeapps` (the text of a mimeapps.list) with `desktop_id` as the default
// for `mime_type` under [Default Applications]; other lines are kept as they
// are and the type gets exactly one line.
QString WithDefaultApplication(const QString& mimeapps, const QString& mime_type,
                               const QString& desktop_id);

// `mimeapps` with `desktop_id` taken out of the `mime_type` lines of the
// [Default Applications] and [Added Associations] sections: other ids on such
// a line stay, a line left with none goes, every other line stays as it was.
QString WithoutApplication(const QString& mimeapps, const QString& mime_type,
                           const QString& desktop_id);

// Runs a cache-refreshing command (program, arguments) when it is installed.
using CommandRunner = std::function<void(const QString& program, const QStringList& arguments)>;
// Runs the command and waits for it to end; does nothing when it is not installed.
void RunInstalledCommand(const QString& program, const QStringList& arguments);

// The names the association is known by.
QString DesktopId();    // the desktop entry's id, e.g. "zelvo-sfvdesk.desktop"
QString SfvMimeType();  // "text/x-sfv"
// The icon of SFV files, named by the freedesktop rule: "text-x-sfv".
QString SfvMimeIconName();

// Every file the association writes for the user (the key store and
// mimeapps.list aside): "/reg" writes these paths and "/unreg" removes them.
struct AssociationFiles {
  QString mime_package;
  QString desktop_entry;
  std::vector<std::pair<int, QString>> app_icons;   // size, path
  std::vector<std::pair<int, QString>> mime_icons;  // size, path

  explicit AssociationFiles(const XdgFolders& folders);
  std::vector<QString> All() const;
};

// Makes the user's freedesktop association from the ".sfv" keys in `store`:
// the MIME package, the desktop entry, the icon in several sizes, the default
// in mimeapps.list, then refreshes the caches. Makes nothing when the store
// holds no file class for ".sfv" or no open command for it (a key that could
// not be opened had its value skipped). Throws std::runtime_error when the
// open command is malformed or a file cannot be written.
void MakeFreedesktopAssociation(const KeyStore& store, const XdgFolders& folders,
                                const CommandRunner& run);

// The whole registration: the keys, then the association from them.
void RegisterSfvFileType(const QString& program_path, const XdgFolders& folders,
                         const CommandRunner& run = RunInstalledCommand);

// Undoes the registration for the user: removes the association's files and
// the ".sfv" keys, takes our entry out of mimeapps.list, refreshes the caches,
// then removes the file managers' actions "/reg" added. Files already gone are
// no error; throws std::runtime_error when one cannot be removed or
// mimeapps.list or uca.xml cannot be rewritten.
void UnregisterSfvFileType(const XdgFolders& folders,
                           const CommandRunner& run = RunInstalledCommand);

}  // namespace zelvo::desk
