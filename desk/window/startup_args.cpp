#include "window/startup_args.h"

#include <QDir>

namespace zelvo::desk {
namespace {

StartUpAction Action(StartUpAction::Kind kind, const QString& argument = {},
                     const QString& path = {}) {
  StartUpAction action;
  action.kind = kind;
  action.argument = argument;
  action.path = path;
  return action;
}

// `argument` is `lower` with any of its letters A-Z in either case.
bool MatchesIgnoringAsciiCase(const QString& argument, const QString& lower) {
  if (argument.size() != lower.size()) return false;
  for (qsizetype i = 0; i < argument.size(); ++i) {
    QChar c = argument[i];
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

QString HelpText() {
  return QStringLiteral(
      "Usage: sfvdesk [FILE | /reg | /unreg]\n"
      "       sfvdesk --check FILE.sfv\n"
      "       sfvdesk --create PATH...\n"
      "       sfvdesk --check-files FILE...\n"
      "Make and verify SFV files on the desktop.\n"
      "\n"
      "  FILE                  show FILE in the viewer, from which its release can be checked\n"
      "  /reg                  open .sfv files with sfvdesk and add the file-manager actions\n"
      "  --check FILE.sfv      check every file FILE.sfv lists, at once\n"
      "  --create PATH...      the create mode with the files given (a folder stands for its\n"
      "                        own files); the SFV file is named after the first folder\n"
      "  --check-files FILE... check single files; when their folder holds exactly one SFV\n"
      "                        file, against that one at once\n"
      "  /unreg                undo /reg: sfvdesk is no longer the opener of .sfv files\n"
      "  --help                show this text and exit\n"
      "  --version             show the version and exit\n");
}

bool IsRegisterArgument(const QString& argument) {
  return MatchesIgnoringAsciiCase(argument, QStringLiteral("/reg"));
}

bool IsUnregisterArgument(const QString& argument) {
  return MatchesIgnoringAsciiCase(argument, QStringLiteral("/unreg"));
}

StartUpAction DecideStartUp(const QStringList& arguments, const QString& start_directory,
                            const std::function<bool(const QString&)>& is_file) {
  if (arguments.isEmpty()) return {};
  const QString& argument = arguments.front();
  if (IsRegisterArgument(argument)) return Action(StartUpAction::Register);
  if (IsUnregisterArgument(argument)) return Action(StartUpAction::Unregister);
  const QDir start(start_directory);
  const auto resolved = [&start](const QStringList& paths) {
    QStringList absolute;
    for (const QString& path : paths) absolute << start.absoluteFilePath(path);
    return absolute;
  };
  const auto usage = [&argument](const QString& needs) {
    StartUpAction action = Action(StartUpAction::Usage);
    action.problem = QStringLiteral("sfvdesk %1 needs %2.").arg(argument, needs);
    return action;
  };
  if (argument == u"--check") {
    if (arguments.size() < 2 || arguments[1].isEmpty()) return usage(QStringLiteral("an SFV file"));
    return Action(StartUpAction::CheckRelease, argument, start.absoluteFilePath(arguments[1]));
  }
  if (argument == u"--create" || argument == u"--check-files") {
    QStringList paths = arguments.mid(1);
    paths.removeAll(QString());
    if (paths.isEmpty()) {
      return usage(argument == u"--create" ? QStringLiteral("at least one file or folder")
                                           : QStringLiteral("at least one file"));
    }
    StartUpAction action = Action(
        argument == u"--create" ? StartUpAction::Create : StartUpAction::CheckFiles, argument);
    action.paths = resolved(paths);
    return action;
  }
  if (argument.isEmpty()) return {};
  const QString path = start.absoluteFilePath(argument);
  if (!is_file(path)) return {};
  return Action(StartUpAction::ShowFile, argument, path);
}

}  // namespace zelvo::desk
