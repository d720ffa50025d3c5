#include "platform/file_association.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>
#include <stdexcept>

#include "platform/file_manager_actions.h"

// The templates and icons live in a static library, so they are registered by hand.
static void InitAssociationResources() {
  Q_INIT_RESOURCE(desk_data);
  Q_INIT_RESOURCE(art);
}

namespace zelvo::desk {
namespace {

const QString kOpenCommandTail = QStringLiteral("\" \"%1\"");
const QString kDefaultApplications = QStringLiteral("[Default Applications]");
const QString kAddedAssociations = QStringLiteral("[Added Associations]");
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

[[noreturn]] void Fail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}

QString HomeFolder(const char* variable, const QString& below_home) {
  const QString set = qEnvironmentVariable(variable);
  if (QDir::isAbsolutePath(set)) return set;
  return QDir::homePath() + u'/' + below_home;
}

QString ReadResource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("Cannot read %1").arg(name));
  return QString::fromUtf8(file.readAll());
}

// Fills the {name} fields of a template in one pass, so a value that holds the
// name of another field (a program path with "{exec}" in it) stays as it is.
QString FilledTemplate(const QString& text, const QHash<QString, QString>& values) {
  static const QRegularExpression field(QStringLiteral("\\{([a-z]+)\\}"));
  QString filled;
  qsizetype at = 0;
  for (QRegularExpressionMatchIterator it = field.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const auto value = values.constFind(match.captured(1));
    if (value == values.cend()) continue;
    filled += QStringView(text).mid(at, match.capturedStart() - at);
    filled += *value;
    at = match.capturedEnd();
  }
  filled += QStringView(text).mid(at);
  return filled;
}

void WriteWhole(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).path())) Fail(QStringLiteral("Cannot create %1").arg(path));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    Fail(QStringLiteral("Cannot write %1").arg(path));
  }
}

QString XmlEscaped(const QString& text) {
  return text.toHtmlEscaped();
}

std::optional<QString> ValueOf(const KeyStore& store, const QString& key) {
  std::optional<QString> value = store.DefaultValue(key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

// The command of the class's default verb, else of its "Open" verb.
std::optional<QString> VerbCommand(const KeyStore& store, const QString& file_class) {
  const QString shell = file_class + QStringLiteral("\\Shell\\");
  if (const auto verb = ValueOf(store, file_class + QStringLiteral("\\Shell"))) {
    if (auto command = ValueOf(store, shell + *verb + QStringLiteral("\\command"))) return command;
  }
  return ValueOf(store, shell + QStringLiteral("Open\\command"));
}

}  // namespace

XdgFolders XdgFolders::FromEnvironment() {
  return {HomeFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
          HomeFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))};
}

QString OpenCommand(const QString& program_path) {
  return u'"' + program_path + kOpenCommandTail;
}

std::vector<KeyRow> SfvKeyRows(const QString& program_path) {
  const QString command = OpenCommand(program_path);
  return {
      {QStringLiteral(".sfv"), QStringLiteral("SFV")},
      {QStringLiteral("SFV"), QStringLiteral("Zelvo CRC-32 datafile")},
      {QStringLiteral("SFV\\DefaultIcon"), program_path + QStringLiteral(",0")},
      {QStringLiteral("SFV\\Shell"), QStringLiteral("SFV-Check")},
      {QStringLiteral("SFV\\Shell\\Open"), QStringLiteral("Open")},
      {QStringLiteral("SFV\\Shell\\Open\\command"), command},
      {QStringLiteral("SFV\\Shell\\SFV-Check"), QStringLiteral("SFV-Check")},
      {QStringLiteral("SFV\\Shell\\SFV-Check\\command"), command},
  };
}

void WriteKeyRows(KeyStore& store, const std::vector<KeyRow>& rows) {
  for (const KeyRow& row : rows) {
    if (!store.CreateKey(row.key)) Fail(QStringLiteral("Failed to create key %1").arg(row.key));
    if (!store.OpenKey(row.key)) continue;
    if (!store.SetDefaultValue(row.key, row.value)) {
      Fail(QStringLiteral("Failed to set data for '%1'").arg(QString()));
    }
  }
}

QString ProgramOfOpenCommand(const QString& command) {
  if (command.size() <= 1 + kOpenCommandTail.size() || !command.startsWith(u'"') ||
      !command.endsWith(kOpenCommandTail)) {
    return {};
  }
  return command.mid(1, command.size() - 1 - kOpenCommandTail.size());
}

QString DesktopTryExec(const QString& program_path) {
  for (const QChar c : program_path) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      Fail(QStringLiteral("Cannot name %1 in a desktop entry").arg(program_path));
    }
  }
  QString value = program_path;
  return value.replace(u'\\', QStringLiteral("\\\\"));
}

QString DesktopExec(const QString& program_path) {
  // A path quoted needlessly trips launchers that split Exec on blanks and keep
  // the quotes (xdg-open without a desktop session): quotes only where a
  // reserved character asks for them. Inside quotes '"', '`', '$' and '\' take
  // a backslash; the value's own escapes then double every backslash, and '%'
  // is written "%%".
  static const QString reserved = QStringLiteral(" \"'\\><~|&;$*?#()`");
  QString quoted;
  bool needs_quotes = false;
  for (const QChar c : program_path) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      Fail(QStringLiteral("Cannot name %1 in a desktop entry").arg(program_path));
    }
    if (reserved.contains(c)) needs_quotes = true;
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  if (needs_quotes) quoted = u'"' + quoted + u'"';
  return quoted + QStringLiteral(" %f");
}

QString WithDefaultApplication(const QString& mimeapps, const QString& mime_type,
                               const QString& desktop_id) {
  QStringList lines = mimeapps.split(u'\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  const QString entry = mime_type + u'=' + desktop_id + u';';
  auto is_type_line = [&](const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 && line.left(equals).trimmed() == mime_type;
  };

  QStringList result;
  bool in_section = false;
  bool written = false;
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      if (in_section && !written) {
        result << entry;
        written = true;
      }
      in_section = trimmed == kDefaultApplications;
    } else if (in_section && is_type_line(line)) {
      if (!written) result << entry;
      written = true;
      continue;
    }
    result << line;
  }
  if (in_section && !written) {
    result << entry;
    written = true;
  }
  if (!written) {
    if (!result.isEmpty() && !result.back().trimmed().isEmpty()) result << QString();
    result << kDefaultApplications << entry;
  }
  return result.join(u'\n') + u'\n';
}

QString WithoutApplication(const QString& mimeapps, const QString& mime_type,
                           const QString& desktop_id) {
  const bool ends_in_newline = mimeapps.endsWith(u'\n');
  QStringList lines = mimeapps.split(u'\n');
  if (ends_in_newline) lines.removeLast();
  QStringList result;
  bool in_section = false;
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      in_section = trimmed == kDefaultApplications || trimmed == kAddedAssociations;
      result << line;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!in_section || equals <= 0 || line.left(equals).trimmed() != mime_type) {
      result << line;
      continue;
    }
    QStringList ids = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
    const qsizetype before = ids.size();
    ids.removeIf([&](const QString& id) { return id.trimmed() == desktop_id; });
    if (ids.size() == before) {
      result << line;
    } else if (!ids.isEmpty()) {
      result << line.left(equals + 1) + ids.join(u';') + u';';
    }
  }
  QString text = result.join(u'\n');
  if (ends_in_newline) text += u'\n';
  return text;
}

void RunInstalledCommand(const QString& program, const QStringList& arguments) {
  const QString found = QStandardPaths::findExecutable(program);
  if (found.isEmpty()) return;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(found, arguments);
  process.waitForFinished(60000);
}

QString DesktopId() {
  return QStringLiteral(ZELVO_DESKTOP_ID ".desktop");
}

QString SfvMimeType() {
  return QStringLiteral(ZELVO_MIME_TYPE);
}

QString SfvMimeIconName() {
  return SfvMimeType().replace(u'/', u'-');
}

AssociationFiles::AssociationFiles(const XdgFolders& folders)
    : mime_package(folders.data_home + QStringLiteral("/mime/packages/" ZELVO_MIME_PACKAGE ".xml")),
      desktop_entry(folders.data_home + QStringLiteral("/applications/") + DesktopId()) {
  const QString hicolor = folders.data_home + QStringLiteral("/icons/hicolor/%1x%1/");
  for (const int size : kIconSizes) {
    app_icons.emplace_back(size,
                           hicolor.arg(size) + QStringLiteral("apps/" ZELVO_ICON_NAME ".png"));
    mime_icons.emplace_back(size, hicolor.arg(size) + QStringLiteral("mimetypes/") +
                                      SfvMimeIconName() + QStringLiteral(".png"));
  }
}

std::vector<QString> AssociationFiles::All() const {
  std::vector<QString> all{mime_package, desktop_entry};
  for (const auto& icons : {app_icons, mime_icons}) {
    for (const auto& [size, path] : icons) all.push_back(path);
  }
  return all;
}

void MakeFreedesktopAssociation(const KeyStore& store, const XdgFolders& folders,
                                const CommandRunner& run) {
  InitAssociationResources();
  const QString extension = QStringLiteral(".sfv");
  // A key whose value was skipped (it could not be opened) leaves the store
  // without a file class or an open command: there is no association to make.
  const std::optional<QString> file_class = ValueOf(store, extension);
  if (!file_class) return;
  const std::optional<QString> command = VerbCommand(store, *file_class);
  if (!command) return;
  const QString description = ValueOf(store, *file_class).value_or(*file_class);
  const QString program = ProgramOfOpenCommand(*command);
  if (program.isEmpty()) Fail(QStringLiteral("Key %1 holds no open command").arg(*file_class));

  const QString mime_folder = folders.data_home + QStringLiteral("/mime");
  const QString applications = folders.data_home + QStringLiteral("/applications");
  const AssociationFiles files(folders);
  // The class's icon key names an icon of its own for the files of the type.
  const bool file_icon =
      store.DefaultValue(*file_class + QStringLiteral("\\DefaultIcon")).has_value();

  QString package = ReadResource(QStringLiteral(":/data/mime-package.xml"));
  if (!file_icon) package.remove(QRegularExpression(QStringLiteral("[ ]*\\{icon\\}\n")));
  package = FilledTemplate(
      package,
      {{QStringLiteral("comment"), XmlEscaped(description)},
       {QStringLiteral("glob"), XmlEscaped(u'*' + extension)},
       {QStringLiteral("icon"), QStringLiteral("<icon name=\"%1\"/>").arg(SfvMimeIconName())}});
  WriteWhole(files.mime_package, package.toUtf8());

  QString entry = ReadResource(QStringLiteral(":/data/desktop-entry.desktop"));
  entry = FilledTemplate(entry, {{QStringLiteral("tryexec"), DesktopTryExec(program)},
                                 {QStringLiteral("exec"), DesktopExec(program)}});
  WriteWhole(files.desktop_entry, entry.toUtf8());

  // The program's first icon, and the files' icon, in the user's icon theme folder.
  auto write_icons = [](const std::vector<std::pair<int, QString>>& icons, const QString& art) {
    for (const auto& [size, path] : icons) {
      const QImage icon(art.arg(size));
      if (icon.isNull()) Fail(QStringLiteral("Cannot read the icon of size %1").arg(size));
      if (!QDir().mkpath(QFileInfo(path).path()) || !icon.save(path, "PNG")) {
        Fail(QStringLiteral("Cannot write %1").arg(path));
      }
    }
  };
  write_icons(files.app_icons, QStringLiteral(":/art/icons/%1.png"));
  if (file_icon) write_icons(files.mime_icons, QStringLiteral(":/art/mimetypes/%1.png"));

  const QString mimeapps_path = folders.config_home + QStringLiteral("/mimeapps.list");
  QString mimeapps;
  if (QFile existing(mimeapps_path); existing.open(QIODevice::ReadOnly)) {
    mimeapps = QString::fromUtf8(existing.readAll());
  }
  WriteWhole(mimeapps_path, WithDefaultApplication(mimeapps, SfvMimeType(), DesktopId()).toUtf8());

  run(QStringLiteral("update-mime-database"), {mime_folder});
  run(QStringLiteral("update-desktop-database"), {applications});
}

void RegisterSfvFileType(const QString& program_path, const XdgFolders& folders,
                         const CommandRunner& run) {
  FileKeyStore store(folders.KeyStoreRoot());
  WriteKeyRows(store, SfvKeyRows(program_path));
  MakeFreedesktopAssociation(store, folders, run);
}

void UnregisterSfvFileType(const XdgFolders& folders, const CommandRunner& run) {
  for (const QString& path : AssociationFiles(folders).All()) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
      Fail(QStringLiteral("Cannot remove %1").arg(path));
    }
  }

  // The top keys of the rows "/reg" writes, with every key below them.
  const FileKeyStore store(folders.KeyStoreRoot());
  for (const KeyRow& row : SfvKeyRows(QString())) {
    if (row.key.contains(u'\\')) continue;
    const QString folder = store.FolderOf(row.key);
    if (!folder.isEmpty() && QFileInfo::exists(folder) && !QDir(folder).removeRecursively()) {
      Fail(QStringLiteral("Cannot remove %1").arg(folder));
    }
  }
  // The store's folders go when nothing else is left in them.
  QDir().rmdir(store.root());
  QDir().rmdir(QFileInfo(store.root()).path());

  const QString mimeapps_path = folders.config_home + QStringLiteral("/mimeapps.list");
  if (QFile existing(mimeapps_path); existing.open(QIODevice::ReadOnly)) {
    const QString mimeapps = QString::fromUtf8(existing.readAll());
    const QString without = WithoutApplication(mimeapps, SfvMimeType(), DesktopId());
    if (without != mimeapps) WriteWhole(mimeapps_path, without.toUtf8());
  }

  run(QStringLiteral("update-mime-database"), {folders.data_home + QStringLiteral("/mime")});
  run(QStringLiteral("update-desktop-database"),
      {folders.data_home + QStringLiteral("/applications")});

  RemoveFileManagerActions(folders);
}

}  // namespace zelvo::desk
