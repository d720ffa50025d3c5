#include "platform/file_association.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

// The templates and icons live in a static library, so they are registered by hand.
static void InitAssociationResources() {
  Q_INIT_RESOURCE(desk_data);
  Q_INIT_RESOURCE(art);
}

namespace zelvo::desk {
namespace {

const QString kOpenCommandTail = QStringLiteral("\" \"%1\"");
const QString kDefaultApplications = QStringLiteral("[Default Applications]");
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

QString Required(const KeyStore& store, const QString& key) {
  const std::optional<QString> value = store.DefaultValue(key);
  if (!value || value->isEmpty()) Fail(QStringLiteral("Key %1 has no value").arg(key));
  return *value;
}

// The command of the class's default verb, else of its "Open" verb.
QString VerbCommand(const KeyStore& store, const QString& file_class) {
  const QString shell = file_class + QStringLiteral("\\Shell\\");
  if (const auto verb = store.DefaultValue(file_class + QStringLiteral("\\Shell"))) {
    if (auto command = store.DefaultValue(shell + *verb + QStringLiteral("\\command"))) {
      return *command;
    }
  }
  return Required(store, shell + QStringLiteral("Open\\command"));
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

QString DesktopExec(const QString& program_path) {
  // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the
  // value's own escapes then double every backslash, and '%' is written "%%".
  QString quoted;
  for (const QChar c : program_path) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      Fail(QStringLiteral("Cannot name %1 in a desktop entry").arg(program_path));
    }
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + QStringLiteral("\" %f");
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

void MakeFreedesktopAssociation(const KeyStore& store, const XdgFolders& folders,
                                const CommandRunner& run) {
  InitAssociationResources();
  const QString extension = QStringLiteral(".sfv");
  const QString file_class = Required(store, extension);
  const QString description = Required(store, file_class);
  const QString program = ProgramOfOpenCommand(VerbCommand(store, file_class));
  if (program.isEmpty()) Fail(QStringLiteral("Key %1 holds no open command").arg(file_class));

  const QString mime_folder = folders.data_home + QStringLiteral("/mime");
  const QString applications = folders.data_home + QStringLiteral("/applications");

  QString package = ReadResource(QStringLiteral(":/data/mime-package.xml"));
  package.replace(QStringLiteral("{comment}"), XmlEscaped(description));
  package.replace(QStringLiteral("{glob}"), XmlEscaped(u'*' + extension));
  WriteWhole(mime_folder + QStringLiteral("/packages/" ZELVO_MIME_PACKAGE ".xml"),
             package.toUtf8());

  QString entry = ReadResource(QStringLiteral(":/data/desktop-entry.desktop"));
  entry.replace(QStringLiteral("{exec}"), DesktopExec(program));
  WriteWhole(applications + u'/' + DesktopId(), entry.toUtf8());

  // The program's first icon, in the user's icon theme folder.
  for (const int size : kIconSizes) {
    const QImage icon(QStringLiteral(":/art/icons/%1.png").arg(size));
    if (icon.isNull()) Fail(QStringLiteral("Cannot read the icon of size %1").arg(size));
    const QString path =
        folders.data_home +
        QStringLiteral("/icons/hicolor/%1x%1/apps/" ZELVO_ICON_NAME ".png").arg(size);
    if (!QDir().mkpath(QFileInfo(path).path()) || !icon.save(path, "PNG")) {
      Fail(QStringLiteral("Cannot write %1").arg(path));
    }
  }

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

}  // namespace zelvo::desk
