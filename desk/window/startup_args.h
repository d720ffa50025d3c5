// What sfvdesk does with its command line, decided without touching a window:
// nothing, the registration or its undoing, showing a file in the viewer, or
// one of the entries the file managers call (--check, --create, --check-files).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace zelvo::desk {

struct StartUpAction {
  enum Kind {
    Nothing,       // no argument, or no regular file at the path
    Register,      // "/reg" in any letter case of A-Z
    Unregister,    // "/unreg" in any letter case of A-Z
    ShowFile,      // a regular file: shown in the viewer
    CheckRelease,  // --check FILE: the release checked at once
    Create,        // --create PATH...: the create mode with the files
    CheckFiles,    // --check-files FILE...: the check-single mode with the targets
    Usage,         // an entry without the paths it needs: `problem` says so
  } kind = Nothing;
  // ShowFile: the argument as it arrived, shown as the window shows names (the
  // viewer's caption), and the file it names, resolved against the directory
  // the program started in. CheckRelease: `path` is the SFV file, resolved the
  // same way. Paths are the bytes of the command line, so a name that is not
  // UTF-8 opens as it is.
  QString argument;
  QByteArray path;
  // Create, CheckFiles: the paths given, resolved, in their order.
  QList<QByteArray> paths;
  QString problem;
};

// The text of --help.
QString HelpText();

// True for "/reg" with any of its letters A-Z lowered or not; nothing else.
bool IsRegisterArgument(const QString& argument);
// True for "/unreg" in the same way.
bool IsUnregisterArgument(const QString& argument);

// The launcher or shell has already split and unquoted the arguments, so a
// path with blanks arrives whole. Only the first argument counts, but for the
// entries: --check takes the next one, --create and --check-files all the rest.
// `arguments` excludes the program's own name; `is_file` says whether a path
// names an existing regular file.
StartUpAction DecideStartUp(const QList<QByteArray>& arguments, const QByteArray& start_directory,
                            const std::function<bool(const QByteArray&)>& is_file);

}  // namespace zelvo::desk
