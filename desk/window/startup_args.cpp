#include "window/startup_args.h"

#include "window/fs_path.h"

namespace zelvo::desk {
namespace {

StartUpAction Action(StartUpAction::Kind kind, const QString& argument = {},
                     const QByteArray& path = {}) {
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
      "                        own files but its SFV files); the SFV file is named after the\n"
      "                        first folder\n"
      "  --check-files FILE... check single files; against the one SFV file among them, or\n"
      "                        else the one in their folder, at once\n"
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

StartUpAction DecideStartUp(const QList<QByteArray>& arguments, const QByteArray& start_directory,
                            const std::function<bool(const QByteArray&)>& is_file) {
  if (arguments.isEmpty()) return {};
  const QByteArray& raw = arguments.front();
  const QString argument = DisplayPath(raw);
  if (IsRegisterArgument(argument)) return Action(StartUpAction::Register);
  if (IsUnregisterArgument(argument)) return Action(StartUpAction::Unregister);
  const auto resolved = [&start_directory](const QByteArray& path) {
    return path.startsWith('/') ? path : JoinPath(start_directory, path);
  };
  const auto usage = [&argument](const QString& needs) {
    StartUpAction action = Action(StartUpAction::Usage);
    action.problem = QStringLiteral("sfvdesk %1 needs %2.").arg(argument, needs);
    return action;
  };
  if (raw == "--check") {
    if (arguments.size() < 2 || arguments[1].isEmpty()) return usage(QStringLiteral("an SFV file"));
    return Action(StartUpAction::CheckRelease, argument, resolved(arguments[1]));
  }
  if (raw == "--create" || raw == "--check-files") {
    QList<QByteArray> paths = arguments.mid(1);
    paths.removeAll(QByteArray());
    if (paths.isEmpty()) {
      return usage(raw == "--create" ? QStringLiteral("at least one file or folder")
                                     : QStringLiteral("at least one file"));
    }
    StartUpAction action =
        Action(raw == "--create" ? StartUpAction::Create : StartUpAction::CheckFiles, argument);
    for (const QByteArray& path : paths) action.paths << resolved(path);
    return action;
  }
  if (raw.isEmpty()) return {};
  const QByteArray path = resolved(raw);
  if (!is_file(path)) return {};
  return Action(StartUpAction::ShowFile, argument, path);
}

}  // namespace zelvo::desk
