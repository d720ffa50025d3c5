#include "window/startup_args.h"

#include <QDir>

namespace zelvo::desk {

bool IsRegisterArgument(const QString& argument) {
  static const QString kRegister = QStringLiteral("/reg");
  if (argument.size() != kRegister.size()) return false;
  for (qsizetype i = 0; i < argument.size(); ++i) {
    QChar c = argument[i];
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    if (c != kRegister[i]) return false;
  }
  return true;
}

StartUpAction DecideStartUp(const QStringList& arguments, const QString& start_directory,
                            const std::function<bool(const QString&)>& is_file) {
  if (arguments.isEmpty()) return {};
  const QString& argument = arguments.front();
  if (IsRegisterArgument(argument)) return {StartUpAction::Register, {}, {}};
  if (argument.isEmpty()) return {};
  const QString path = QDir(start_directory).absoluteFilePath(argument);
  if (!is_file(path)) return {};
  return {StartUpAction::ShowFile, argument, path};
}

}  // namespace zelvo::desk
