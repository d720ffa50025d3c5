#include "platform/file_manager_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/file_association.h"

namespace zelvo::desk {
namespace {

// One context action, as every file manager gets it.
struct Action {
  QString id;      // Thunar's unique id; part of the Nautilus script name
  QString name;    // the menu entry
  QString option;  // sfvdesk's command-line entry
  QString description;
  bool sfv_only;  // offered on .sfv files only, one at a time
  bool folders;   // offered on folders too
};

const Action kActions[] = {
    {QStringLiteral("zelvo-sfvdesk-check-release"), QStringLiteral("Check release"),
     QStringLiteral("--check"), QStringLiteral("Check every file the SFV file lists"), true, false},
    {QStringLiteral("zelvo-sfvdesk-create"), QStringLiteral("Create SFV file"),
     QStringLiteral("--create"), QStringLiteral("Make an SFV file of the chosen files"), false,
     true},
    {QStringLiteral("zelvo-sfvdesk-check-files"), QStringLiteral("Check against SFV file"),
     QStringLiteral("--check-files"), QStringLiteral("Check the chosen files against an SFV file"),
     false, false},
};

void WriteAtomically(const QString& path, const QByteArray& bytes,
                     QFileDevice::Permissions permissions = {}) {
  if (!QDir().mkpath(QFileInfo(path).path())) {
    throw std::runtime_error(QStringLiteral("Cannot create %1").arg(path).toStdString());
  }
  QSaveFile file(path);
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                       (!permissions || file.setPermissions(permissions)) && file.commit();
  if (!written) throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

QString ThunarCommand(const QString& program_path, const Action& action) {
  // Thunar substitutes %-tokens, then splits the line as the shell does; it
  // quotes the paths it puts in for %f and %F itself.
  QString program = ShellQuoted(program_path);
  program.replace(u'%', QStringLiteral("%%"));
  return program + u' ' + action.option + (action.sfv_only ? QStringLiteral(" %f") : " %F");
}

QString ThunarActionXml(const QString& program_path, const Action& action) {
  QString xml = QStringLiteral("<action>\n");
  const auto element = [&xml](const QString& name, const QString& value) {
    xml += QStringLiteral("\t<%1>%2</%1>\n").arg(name, value.toHtmlEscaped());
  };
  element(QStringLiteral("icon"), QStringLiteral(ZELVO_ICON_NAME));
  element(QStringLiteral("name"), action.name);
  element(QStringLiteral("submenu"), QString());
  element(QStringLiteral("unique-id"), action.id);
  element(QStringLiteral("command"), ThunarCommand(program_path, action));
  element(QStringLiteral("description"), action.description);
  element(QStringLiteral("range"), action.sfv_only ? QStringLiteral("1") : QStringLiteral("*"));
  element(QStringLiteral("patterns"),
          action.sfv_only ? QStringLiteral("*.sfv;*.SFV") : QStringLiteral("*"));
  if (action.folders) xml += QStringLiteral("\t<directories/>\n");
  if (!action.sfv_only) {
    xml += QStringLiteral("\t<audio-files/>\n\t<image-files/>\n\t<video-files/>\n");
  }
  xml += QStringLiteral("\t<text-files/>\n\t<other-files/>\n</action>\n");
  return xml;
}

// One <action> of a uca.xml: its unique id and where it stands, in characters
// (from its "<" to just after its end tag).
struct UcaAction {
  QString id;
  qsizetype begin = -1;
  qsizetype end = -1;
};

// The parts of a uca.xml the merge and the removal need: where its root closes
// and its actions. Empty `close_at` when the text is no list of actions.
struct UcaOutline {
  qsizetype close_at = -1;  // where "</actions>" begins, in characters
  // A root written "<actions/>": where that tag begins and ends.
  qsizetype empty_root_begin = -1;
  qsizetype empty_root_end = -1;
  std::vector<UcaAction> actions;

  bool HasAction(const QString& id) const {
    return std::any_of(actions.begin(), actions.end(),
                       [&id](const UcaAction& action) { return action.id == id; });
  }
};

UcaOutline Outline(const QString& text) {
  UcaOutline outline;
  QXmlStreamReader reader(text);
  int depth = 0;
  bool in_action = false;
  qsizetype root_opened_at = -1;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        if (depth == 1 && reader.name() != u"actions") return {};
        if (depth == 1) root_opened_at = reader.characterOffset();
        if (depth == 2) {
          in_action = reader.name() == u"action";
          // No "<" can stand inside a tag, so the last one before its end opens it.
          if (in_action) {
            outline.actions.push_back({{}, text.lastIndexOf(u'<', reader.characterOffset() - 1)});
          }
        }
        if (depth == 3 && in_action && reader.name() == u"unique-id") {
          outline.actions.back().id = reader.readElementText().trimmed();
          --depth;
        }
        break;
      case QXmlStreamReader::EndElement:
        if (depth == 2 && in_action) outline.actions.back().end = reader.characterOffset();
        if (--depth > 0) break;
        if (reader.characterOffset() == root_opened_at) {
          outline.empty_root_end = root_opened_at;
          outline.empty_root_begin = text.lastIndexOf(u'<', root_opened_at - 1);
          outline.close_at = outline.empty_root_end;
        } else {
          outline.close_at = text.lastIndexOf(u"</", reader.characterOffset());
        }
        break;
      default:
        break;
    }
  }
  if (reader.hasError()) return {};
  return outline;
}

// `uca` as text, or nothing when it does not come back byte for byte from
// UTF-8 (then it cannot be kept as it is).
std::optional<QString> Utf8Text(const QByteArray& uca) {
  QString text = QString::fromUtf8(uca);
  if (text.toUtf8() != uca) return std::nullopt;
  return text;
}

bool IsOurs(const QString& id) {
  return std::any_of(std::begin(kActions), std::end(kActions),
                     [&id](const Action& action) { return action.id == id; });
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

bool IsBlankText(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The part of `text` to cut for the elements in [begin, end): their whole
// lines when nothing else stands on them, else the elements alone.
std::pair<qsizetype, qsizetype> CutOf(const QString& text, qsizetype begin, qsizetype end) {
  qsizetype line_begin = begin;
  while (line_begin > 0 && IsBlank(text[line_begin - 1])) --line_begin;
  qsizetype line_end = end;
  while (line_end < text.size() && IsBlank(text[line_end])) ++line_end;
  if (text.mid(line_end, 2) == u"\r\n") {
    line_end += 2;
  } else if (line_end < text.size() && text[line_end] == u'\n') {
    ++line_end;
  } else if (line_end < text.size()) {
    return {begin, end};
  }
  if (line_begin > 0 && text[line_begin - 1] != u'\n') return {begin, end};
  return {line_begin, line_end};
}

}  // namespace

QString ShellQuoted(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

std::vector<NautilusScript> NautilusScripts(const QString& program_path) {
  std::vector<NautilusScript> scripts;
  for (const Action& action : kActions) {
    // The paths come one a line; splitting at line ends only (and no globbing)
    // keeps names with blanks or wildcards whole.
    QString text = QStringLiteral(
        "#!/bin/sh\n"
        "# %1 with Zelvo (written by sfvdesk /reg).\n"
        "IFS='\n"
        "'\n"
        "set -f\n"
        "set -- $NAUTILUS_SCRIPT_SELECTED_FILE_PATHS\n");
    text = text.arg(action.name);
    const QString arguments = action.sfv_only ? QStringLiteral("\"$1\"") : QStringLiteral("\"$@\"");
    text +=
        QStringLiteral("exec %1 %2 %3\n").arg(ShellQuoted(program_path), action.option, arguments);
    scripts.push_back({action.name + QStringLiteral(" (Zelvo)"), text.toUtf8()});
  }
  return scripts;
}

ThunarMerge MergeThunarActions(const QByteArray& uca, const QString& program_path) {
  if (uca.trimmed().isEmpty()) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n");
    for (const Action& action : kActions) text += ThunarActionXml(program_path, action);
    text += QStringLiteral("</actions>\n");
    return {ThunarMerge::Added, text.toUtf8()};
  }
  const std::optional<QString> utf8 = Utf8Text(uca);
  if (!utf8) return {};
  const QString& text = *utf8;
  const UcaOutline outline = Outline(text);
  if (outline.close_at < 0) return {};
  QString added;
  for (const Action& action : kActions) {
    if (!outline.HasAction(action.id)) added += ThunarActionXml(program_path, action);
  }
  if (added.isEmpty()) return {ThunarMerge::AlreadyThere, {}};
  QString merged = text;
  if (outline.empty_root_begin >= 0) {
    merged.replace(outline.empty_root_begin, outline.empty_root_end - outline.empty_root_begin,
                   QStringLiteral("<actions>\n") + added + QStringLiteral("</actions>"));
    return {ThunarMerge::Added, merged.toUtf8()};
  }
  // Our actions start on a line of their own.
  if (outline.close_at > 0 && text[outline.close_at - 1] != u'\n') added.prepend(u'\n');
  merged.insert(outline.close_at, added);
  return {ThunarMerge::Added, merged.toUtf8()};
}

ThunarRemoval RemoveThunarActions(const QByteArray& uca) {
  const std::optional<QString> utf8 = Utf8Text(uca);
  if (!utf8) return {};
  const QString& text = *utf8;
  const UcaOutline outline = Outline(text);
  if (outline.close_at < 0) return {};

  // Runs of our elements with only blanks between them go as one.
  std::vector<std::pair<qsizetype, qsizetype>> runs;
  for (const UcaAction& action : outline.actions) {
    if (!IsOurs(action.id)) continue;
    if (!runs.empty() && IsBlankText(QStringView(text).sliced(runs.back().second,
                                                              action.begin - runs.back().second))) {
      runs.back().second = action.end;
    } else {
      runs.emplace_back(action.begin, action.end);
    }
  }
  if (runs.empty()) return {ThunarRemoval::NoneThere, {}};
  QString removed = text;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    const auto [begin, end] = CutOf(text, run->first, run->second);
    removed.remove(begin, end - begin);
  }
  return {ThunarRemoval::Removed, removed.toUtf8()};
}

QString NautilusScriptsFolder(const XdgFolders& folders) {
  return folders.data_home + QStringLiteral("/nautilus/scripts");
}

QString ThunarActionsFile(const XdgFolders& folders) {
  return folders.config_home + QStringLiteral("/Thunar/uca.xml");
}

QStringList AddFileManagerActions(const QString& program_path, const XdgFolders& folders) {
  const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
  for (const NautilusScript& script : NautilusScripts(program_path)) {
    WriteAtomically(NautilusScriptsFolder(folders) + u'/' + script.name, script.text, executable);
  }

  QStringList notes;
  const QString uca_path = ThunarActionsFile(folders);
  QByteArray uca;
  if (QFileInfo::exists(uca_path)) {
    QFile file(uca_path);
    if (!file.open(QIODevice::ReadOnly)) {
      notes << QStringLiteral("Thunar actions were not added: its uca.xml could not be read.");
      return notes;
    }
    uca = file.readAll();
  }
  const ThunarMerge merge = MergeThunarActions(uca, program_path);
  switch (merge.outcome) {
    case ThunarMerge::Added:
      WriteAtomically(uca_path, merge.text);
      break;
    case ThunarMerge::AlreadyThere:
      break;
    case ThunarMerge::Malformed:
      notes << QStringLiteral("Thunar actions were not added: its uca.xml could not be read.");
      break;
  }
  return notes;
}

void RemoveFileManagerActions(const XdgFolders& folders) {
  for (const NautilusScript& script : NautilusScripts(QString())) {
    const QString path = NautilusScriptsFolder(folders) + u'/' + script.name;
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) {
      throw std::runtime_error(QStringLiteral("Cannot remove %1").arg(path).toStdString());
    }
  }

  const QString uca_path = ThunarActionsFile(folders);
  if (!QFileInfo::exists(uca_path)) return;
  QFile file(uca_path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(QStringLiteral("Cannot read %1").arg(uca_path).toStdString());
  }
  const ThunarRemoval removal = RemoveThunarActions(file.readAll());
  file.close();
  if (removal.outcome == ThunarRemoval::Removed) WriteAtomically(uca_path, removal.text);
}

}  // namespace zelvo::desk
