// "/reg": the key rows and their failures, the key store on disk, and the
// freedesktop association in temporary XDG folders, checked with the
// desktop's own tools; "/unreg", which takes it all away again.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <stdexcept>

#include "platform/file_association.h"
#include "platform/file_manager_actions.h"
#include "platform/key_store.h"
#include "test_support.h"

using namespace zelvo::desk;

namespace {

// Records every call; fails the named operation on the named key.
class FakeKeyStore : public KeyStore {
 public:
  // Each is compared with the whole key, so one store can fail one key per operation. Left unset
  // they match no row of the table, and the store then accepts everything.
  QString fail_create, fail_open, fail_set;
  // One "verb key" entry per call, such as "create .sfv", added before the outcome is decided: a
  // failing call is recorded as well.
  QStringList calls;
  // Holds just the values whose setting succeeded, so a test can tell what was kept after a
  // failure.
  std::map<QString, QString> values;

  // Making a key leaves `values` alone: a key that was created but never given a value still reads
  // as having none.
  bool CreateKey(const QString& key) override {
    calls << "create " + key;
    return key != fail_create;
  }
  // Answers true for a key that was never created too, unlike the store on disk; the fake follows
  // no state here, just the one name set to fail.
  bool OpenKey(const QString& key) override {
    calls << "open " + key;
    return key != fail_open;
  }
  bool SetDefaultValue(const QString& key, const QString& value) override {
    calls << "set " + key;
    // Leaves before the value is stored, so a failed key has no value afterwards, though its "set"
    // call is in the list.
    if (key == fail_set) return false;
    values[key] = value;
    return true;
  }
  // No value and an empty value are different answers: nullopt means the key was never set.
  // Reading is not recorded in `calls`, which therefore shows the writing side alone.
  std::optional<QString> DefaultValue(const QString& key) const override {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
};

// A file that is missing or cannot be opened reads as empty, which lets keyNotOpened() check with
// isEmpty() that nothing was written.
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Every file below `root` with its contents (caches left out: they hold times).
QMap<QString, QByteArray> Tree(const QString& root) {
  // A QMap keeps its keys sorted, so two trees compare equal whatever order the folder was walked
  // in, and keys() can be held against a fixed list.
  QMap<QString, QByteArray> tree;
  // Files alone are listed: an empty folder left behind does not show in the result and needs a
  // check of its own. Hidden files have to be asked for.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Under a mime folder just the packages count, being the source the database is built from:
    // mime/packages/zelvo-sfv.xml is kept, while mime/globs2 is passed over.
    if (path.contains("/mime/") && !path.contains("/mime/packages/")) continue;
    if (path.endsWith("mimeinfo.cache")) continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
      tree.insert(QDir(root).relativeFilePath(path), file.readAll());
  }
  return tree;
}

struct ToolRun {
  // Stays -1 when the tool did not start, ran out of time or crashed, so comparing it with 0
  // covers all of these along with an ordinary failure code.
  int status = -1;
  QString output;
};

ToolRun RunTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
  QProcess process;
  // This replaces the inherited environment as a whole, so the caller has to begin with a copy of
  // the system's and change that.
  process.setProcessEnvironment(environment);
  // Error output joins the standard output, so a warning printed by a tool that still exits with 0
  // can be seen in `output`.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Waits a minute at most, and gives the default result when that passes or the start fails. A
  // tool still running is killed as `process` is destroyed.
  if (!process.waitForFinished(60000)) return {};
  // An exit code means something after a normal exit only; a crash is turned into -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAll())};
}

// The blank in the path is on purpose: commands built from it are right only if the program is
// quoted.
const QString kProgram = QStringLiteral("/opt/zelvo tools/bin/sfvdesk");

}  // namespace

// QtTest runs the private slots in the order declared here, and a slot with a `_data` partner once
// per row of it. Each test builds its own store or temporary folder, so none depends on what
// another left.
class RegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  void keyRows();
  void writeKeyRows_data();
  void writeKeyRows();
  void keyStoreOnDisk();
  void openCommand_data();
  void openCommand();
  void desktopExec_data();
  void desktopExec();
  void defaultApplication_data();
  void defaultApplication();
  void withoutApplication_data();
  void withoutApplication();
  void association();
  void keyNotOpened_data();
  void keyNotOpened();
  void keyStoreNotWritable_data();
  void keyStoreNotWritable();
};

// The order of the rows is checked as well as their contents, because writing stops at the first
// failure and the order then decides which keys are left behind.
void RegistrationTest::keyRows() {
  const QString command = "\"" + kProgram + "\" \"%1\"";
  const std::vector<KeyRow> rows = SfvKeyRows(kProgram);
  // Some values point at other rows: ".sfv" names the class key SFV, and the value of SFV\Shell
  // names SFV-Check, the default verb. Both verbs carry the same command.
  const std::vector<std::pair<QString, QString>> expected = {
      {".sfv", "SFV"},
      {"SFV", "Zelvo CRC-32 datafile"},
      {"SFV\\DefaultIcon", kProgram + ",0"},
      {"SFV\\Shell", "SFV-Check"},
      {"SFV\\Shell\\Open", "Open"},
      {"SFV\\Shell\\Open\\command", command},
      {"SFV\\Shell\\SFV-Check", "SFV-Check"},
      {"SFV\\Shell\\SFV-Check\\command", command},
  };
  // Compared first, as a failing QCOMPARE leaves the function; the loop can then index both tables
  // with one counter.
  QCOMPARE(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QCOMPARE(rows[i].key, expected[i].first);
    QCOMPARE(rows[i].value, expected[i].second);
  }
}

void RegistrationTest::writeKeyRows_data() {
  QTest::addColumn<QString>("fail_create");
  QTest::addColumn<QString>("fail_open");
  QTest::addColumn<QString>("fail_set");
  QTest::addColumn<QString>("error");        // empty: no error
  QTest::addColumn<QStringList>("written");  // keys whose value was set, in order

  // The full table in writing order. The rows below cut from it by position, so a key added or
  // moved in SfvKeyRows() changes their mid() numbers too.
  const QStringList all = {".sfv",
                           "SFV",
                           "SFV\\DefaultIcon",
                           "SFV\\Shell",
                           "SFV\\Shell\\Open",
                           "SFV\\Shell\\Open\\command",
                           "SFV\\Shell\\SFV-Check",
                           "SFV\\Shell\\SFV-Check\\command"};
  QTest::newRow("all written") << ""
                               << ""
                               << ""
                               << "" << all;
  QTest::newRow("first key not created") << ".sfv"
                                         << ""
                                         << ""
                                         << "Failed to create key .sfv" << QStringList{};
  // SFV\Shell is at index 3, so mid(0, 3) is .sfv, SFV and SFV\DefaultIcon. Those values are not
  // rolled back when the fourth key fails.
  QTest::newRow("fourth key not created, three kept")
      << "SFV\\Shell"
      << ""
      << ""
      << "Failed to create key SFV\\Shell" << all.mid(0, 3);
  // Leaves out index 2 alone: two keys before it and five after it make seven written. Failing to
  // open is thus no error, unlike failing to create.
  QTest::newRow("key not opened: its value skipped")
      << ""
      << "SFV\\DefaultIcon"
      << ""
      << "" << QStringList(all.mid(0, 2) + all.mid(3));
  // The command is at index 5, so the five rows before it stay. The message does not name the key,
  // so the kept rows are what shows where it stopped.
  QTest::newRow("value not set, rows before kept") << ""
                                                   << ""
                                                   << "SFV\\Shell\\Open\\command"
                                                   << "Failed to set data for ''" << all.mid(0, 5);
}

void RegistrationTest::writeKeyRows() {
  QFETCH(QString, fail_create);
  QFETCH(QString, fail_open);
  QFETCH(QString, fail_set);
  QFETCH(QString, error);
  QFETCH(QStringList, written);
  FakeKeyStore store;
  store.fail_create = fail_create;
  store.fail_open = fail_open;
  store.fail_set = fail_set;
  // Stays empty if nothing is thrown, so the one comparison after the block covers the rows with
  // an error and those without.
  QString thrown;
  try {
    WriteKeyRows(store, SfvKeyRows(kProgram));
  } catch (const std::runtime_error& e) {
    thrown = QString::fromUtf8(e.what());
  }
  QCOMPARE(thrown, error);
  QStringList set;
  for (const QString& call : store.calls) {
    // The failed key is taken out because the fake records the call before refusing it. mid(4)
    // drops the four characters of "set " and leaves the key.
    if (call.startsWith("set ") && call.mid(4) != fail_set) set << call.mid(4);
  }
  QCOMPARE(set, written);
  // Each row: create, open, then set, in the order of the table.
  QVERIFY(store.calls.size() >= 1);
  QVERIFY(store.calls.front().startsWith("create "));
}

// The steps build on one another in a single store: nothing there, then a key without a value,
// then a value, then another in its place. Moving one changes what the later ones find.
void RegistrationTest::keyStoreOnDisk() {
  QTemporaryDir dir;
  FileKeyStore store(dir.filePath("classes"));
  QCOMPARE(store.FolderOf("SFV\\Shell\\Open\\command"),
           dir.filePath("classes/SFV/Shell/Open/command"));
  // A key has to be a row of non-empty names parted by backslashes. An empty part at the start,
  // middle or end, a ".." and a slash are refused, so no key can name a folder outside the store.
  // The empty answer of FolderOf() stands for refusal.
  for (const char* bad : {"", "SFV\\\\Shell", "..", "SFV\\..\\x", "a/b", "SFV\\"}) {
    QVERIFY2(store.FolderOf(bad).isEmpty(), bad);
    QVERIFY2(!store.CreateKey(bad), bad);
  }
  // Has to come before the first CreateKey(): neither reading nor opening may bring a key into
  // being.
  QVERIFY(!store.DefaultValue("SFV").has_value());
  QVERIFY(!store.OpenKey("SFV"));
  // Making the subkey makes the folder of SFV on the way, which is why the next call meets a key
  // that exists.
  QVERIFY(store.CreateKey("SFV\\Shell"));
  QVERIFY(store.CreateKey("SFV"));  // exists already: found
  QVERIFY(store.OpenKey("SFV"));
  // The letter outside ASCII shows that the value comes back from disk unchanged in its encoding.
  QVERIFY(store.SetDefaultValue("SFV", QString::fromUtf8("Zelvo CRC-32 datafile ü")));
  QCOMPARE(store.DefaultValue("SFV"), QString::fromUtf8("Zelvo CRC-32 datafile ü"));
  QVERIFY(store.SetDefaultValue("SFV", "again"));
  QCOMPARE(store.DefaultValue("SFV"), QStringLiteral("again"));
  // The value lives in a file named "(default)" inside the key's folder. Setting it twice still
  // leaves one file; the Shell subkey is a folder and is not listed.
  QCOMPARE(QDir(dir.filePath("classes/SFV")).entryList(QDir::Files),
           QStringList{"(default)"});  // no temporary file left behind
}

void RegistrationTest::openCommand_data() {
  QTest::addColumn<QString>("program");
  QTest::newRow("plain") << "/usr/bin/sfvdesk";
  QTest::newRow("blanks") << "/opt/zelvo tools/sfvdesk";
  // The inner quote is not escaped in the command, which becomes "/tmp/a"b/sfvdesk" "%1". Reading
  // the program back must therefore not stop at the first quote after the opening one.
  QTest::newRow("quote inside") << "/tmp/a\"b/sfvdesk";
}

void RegistrationTest::openCommand() {
  QFETCH(QString, program);
  QCOMPARE(OpenCommand(program), "\"" + program + "\" \"%1\"");
  QCOMPARE(ProgramOfOpenCommand(OpenCommand(program)), program);
  // Commands that OpenCommand() does not produce: nothing at all, an empty program, a program
  // without quotes, and one without the "%1" argument. An empty answer means no program was found.
  for (const char* not_one : {"", "\"\" \"%1\"", "/usr/bin/sfvdesk %1", "\"/usr/bin/sfvdesk\""}) {
    QVERIFY2(ProgramOfOpenCommand(not_one).isEmpty(), not_one);
  }
}

// The Exec value passes through two layers, the quoting of an argument and the escaping of a
// string in a desktop file, so a backslash added by the first is doubled by the second.
void RegistrationTest::desktopExec_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("exec");
  // A path without reserved characters stays bare: xdg-open's generic mode keeps quotes.
  QTest::newRow("plain") << "/usr/bin/sfvdesk"
                         << "/usr/bin/sfvdesk %f";
  QTest::newRow("dots, dashes, plus, equals, comma") << "/opt/zelvo-1.2+b/a=b,c/sfvdesk"
                                                     << "/opt/zelvo-1.2+b/a=b,c/sfvdesk %f";
  QTest::newRow("blank") << "/opt/my tools/sfvdesk"
                         << "\"/opt/my tools/sfvdesk\" %f";
  // Quoting turns the quote into \" and the string layer doubles that backslash, so the file holds
  // \\" in its place.
  QTest::newRow("quote") << "/opt/a\"b/sfvdesk"
                         << "\"/opt/a\\\\\"b/sfvdesk\" %f";
  QTest::newRow("dollar and backquote") << "/opt/$x`y/sfvdesk"
                                        << "\"/opt/\\\\$x\\\\`y/sfvdesk\" %f";
  // One backslash becomes two by quoting and four by the string layer; the literal here shows
  // eight because C++ doubles them once more.
  QTest::newRow("backslash") << "/opt/a\\b/sfvdesk"
                             << "\"/opt/a\\\\\\\\b/sfvdesk\" %f";
  // A percent sign begins a field code such as %f, so a literal one is doubled. That needs no
  // quotes, as the sign is not reserved.
  QTest::newRow("percent, bare") << "/opt/100%/sfvdesk"
                                 << "/opt/100%%/sfvdesk %f";
  QTest::newRow("percent and blank") << "/opt/100 %/sfvdesk"
                                     << "\"/opt/100 %%/sfvdesk\" %f";
  // A single quote makes the double quotes around the path necessary but takes no backslash inside
  // them.
  QTest::newRow("single quote") << "/opt/it's/sfvdesk"
                                << "\"/opt/it's/sfvdesk\" %f";
  QTest::newRow("tilde, semicolon, hash") << "/opt/~a;b#c/sfvdesk"
                                          << "\"/opt/~a;b#c/sfvdesk\" %f";
}

void RegistrationTest::desktopExec() {
  QFETCH(QString, program);
  QFETCH(QString, exec);
  QCOMPARE(DesktopExec(program), exec);
}

void RegistrationTest::defaultApplication_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  const QString line = "text/x-sfv=zelvo-sfvdesk.desktop;";
  // From an empty text the section comes first, without the blank line that parts it from earlier
  // sections in the next row.
  QTest::newRow("no file") << ""
                           << "[Default Applications]\n" + line + "\n";
  QTest::newRow("other sections kept")
      << "[Added Associations]\ntext/plain=vim.desktop;\n"
      << "[Added Associations]\ntext/plain=vim.desktop;\n\n[Default Applications]\n" + line + "\n";
  // The new line goes to the end of the existing section, ahead of the next header. Added at the
  // end of the text it would belong to Removed Associations.
  QTest::newRow("section without the type")
      << "[Default Applications]\ntext/plain=vim.desktop;\n[Removed Associations]\nx=y\n"
      << "[Default Applications]\ntext/plain=vim.desktop;\n" + line +
             "\n[Removed Associations]\nx=y\n";
  // Our line stands where the first older one stood, and the second is found despite the blanks
  // around its equals sign. The type is compared whole, so text/x-sfvx is left alone.
  QTest::newRow("older default replaced, duplicates dropped")
      << "[Default Applications]\ntext/x-sfv=other.desktop;\ntext/x-sfv = more.desktop\n"
         "text/x-sfvx=keep.desktop;\n"
      << "[Default Applications]\n" + line + "\ntext/x-sfvx=keep.desktop;\n";
  QTest::newRow("the type in another section is not touched")
      << "[Added Associations]\ntext/x-sfv=other.desktop;\n"
      << "[Added Associations]\ntext/x-sfv=other.desktop;\n\n[Default Applications]\n" + line +
             "\n";
  QTest::newRow("already there") << "[Default Applications]\n" + line + "\n"
                                 << "[Default Applications]\n" + line + "\n";
}

void RegistrationTest::defaultApplication() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  const QString once = WithDefaultApplication(before, "text/x-sfv", "zelvo-sfvdesk.desktop");
  QCOMPARE(once, after);
  // Applied to its own result it must change nothing, so registering again does not pile up lines.
  QCOMPARE(WithDefaultApplication(once, "text/x-sfv", "zelvo-sfvdesk.desktop"), once);
}

void RegistrationTest::withoutApplication_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("no file") << ""
                           << "";
  // No other program is named on the line, so it goes altogether and no empty "text/x-sfv="
  // remains.
  QTest::newRow("our line goes, the others stay")
      << "[Default Applications]\ntext/plain=vim.desktop;\ntext/x-sfv=zelvo-sfvdesk.desktop;\n"
      << "[Default Applications]\ntext/plain=vim.desktop;\n";
  QTest::newRow("other programs on the line stay")
      << "[Default Applications]\ntext/x-sfv=a.desktop;zelvo-sfvdesk.desktop;b.desktop;\n"
      << "[Default Applications]\ntext/x-sfv=a.desktop;b.desktop;\n";
  // What stands before the equals sign is kept as written, blank included, while the list after it
  // is written anew with a semicolon behind each name. A section that loses its last line keeps
  // its header.
  QTest::newRow("added associations too, in every spelling of the line")
      << "[Added Associations]\ntext/x-sfv = zelvo-sfvdesk.desktop;other.desktop\n"
         "[Default Applications]\ntext/x-sfv=zelvo-sfvdesk.desktop\n"
      << "[Added Associations]\ntext/x-sfv =other.desktop;\n[Default Applications]\n";
  // An entry under Removed Associations says the user does not want the program for this type;
  // taking it out would undo that choice.
  QTest::newRow("removed associations and other types are not touched")
      << "[Removed Associations]\ntext/x-sfv=zelvo-sfvdesk.desktop;\n"
         "[Default Applications]\ntext/x-sfvx=zelvo-sfvdesk.desktop;\n"
      << "[Removed Associations]\ntext/x-sfv=zelvo-sfvdesk.desktop;\n"
         "[Default Applications]\ntext/x-sfvx=zelvo-sfvdesk.desktop;\n";
  QTest::newRow("a line without us stays as it was, comments too")
      << "# mine\n[Default Applications]\ntext/x-sfv = other.desktop\n"
      << "# mine\n[Default Applications]\ntext/x-sfv = other.desktop\n";
  // The line break before the removed last line goes with it, so a text that had no final newline
  // does not gain one.
  QTest::newRow("no final newline") << "[Default Applications]\ntext/x-sfv=zelvo-sfvdesk.desktop;"
                                    << "[Default Applications]";
}

void RegistrationTest::withoutApplication() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  QCOMPARE(WithoutApplication(before, "text/x-sfv", "zelvo-sfvdesk.desktop"), after);
  // What the registration adds, the undoing takes away.
  if (!before.contains("zelvo-sfvdesk")) {
    // Asks for a change, not for the text from before: starting from nothing, adding brings in a
    // section header, and removing takes just the line below it.
    const QString added = WithDefaultApplication(before, "text/x-sfv", "zelvo-sfvdesk.desktop");
    QVERIFY(WithoutApplication(added, "text/x-sfv", "zelvo-sfvdesk.desktop") != added);
  }
}

// Runs the whole way on real files: the user's own settings first, registration twice, the files'
// contents, the desktop's tools on them, then the undoing. The later checks rely on the earlier
// steps.
void RegistrationTest::association() {
  for (const char* tool : {"desktop-file-validate", "xdg-mime", "gio", "update-mime-database",
                           "update-desktop-database"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
    }
  }
  QTemporaryDir dir;
  // Both folders lie in the temporary one, so the settings of whoever runs the test are not
  // touched.
  const XdgFolders folders{dir.filePath("config"), dir.filePath("data")};
  // A list the user already had: its other lines stay.
  QVERIFY(QDir().mkpath(folders.config_home));
  {
    // The inner block closes the file, so its text is on disk before the registration reads it.
    QFile list(folders.config_home + "/mimeapps.list");
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\ntext/plain=vim.desktop;\n");
  }
  // A Thunar action and a Nautilus script of the user's own: they stay too.
  const QByteArray users_uca =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
      "\t<name>Open Terminal Here</name>\n\t<unique-id>1650000000000001-1</unique-id>\n"
      "\t<command>exo-open --launch TerminalEmulator</command>\n</action>\n</actions>\n";
  const QString uca_path = ThunarActionsFile(folders);
  const QString users_script = NautilusScriptsFolder(folders) + "/Mine";
  for (const auto& [path, bytes] :
       {std::pair{uca_path, users_uca}, std::pair{users_script, QByteArray("#!/bin/sh\n")}}) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The desktop ignores an entry whose program does not exist; a stand-in with a
  // blank in its path, and the name of a template field, which stays as it is.
  const QString program = dir.filePath("zelvo {exec} tools/sfvdesk");
  QVERIFY(QDir().mkpath(dir.filePath("zelvo {exec} tools")));
  QVERIFY(QFile::copy("/bin/true", program));
  // Read permission is needed by Tree(), which reads the program along with the other files, and
  // execute permission by the tools that look for a runnable program.
  QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

  // As "/reg" does it: the association, then the file managers' actions.
  const auto reg = [&] {
    RegisterSfvFileType(program, folders);
    return AddFileManagerActions(program, folders);
  };
  QCOMPARE(reg(), QStringList{});
  const QMap<QString, QByteArray> first = Tree(dir.path());
  QCOMPARE(reg(), QStringList{});
  QCOMPARE(Tree(dir.path()), first);  // twice gives the same files
  // The user's own script is one of the four, so registering twice has added three and not six.
  QCOMPARE(QDir(NautilusScriptsFolder(folders)).entryList(QDir::Files).size(), 4);
  QVERIFY(ReadText(uca_path).contains("<unique-id>zelvo-sfvdesk-create</unique-id>"));

  // The key store holds the eight rows.
  const FileKeyStore store(folders.KeyStoreRoot());
  for (const KeyRow& row : SfvKeyRows(program)) QCOMPARE(store.DefaultValue(row.key), row.value);

  const QString entry_path = folders.data_home + "/applications/zelvo-sfvdesk.desktop";
  const QString entry = ReadText(entry_path);
  // The leading line break ties the match to the start of a line; without it "TryExec=" would
  // match as well. The blanks in the path call for the quotes.
  QVERIFY(entry.contains("\nExec=\"" + program + "\" %f\n"));
  QVERIFY(entry.contains("\nMimeType=text/x-sfv;\n"));
  QVERIFY(entry.contains("\nIcon=zelvo-sfvdesk\n"));
  QVERIFY(entry.contains("\nTerminal=false\n"));
  // TryExec is a plain path and not a command line, so the blanks stay without quotes here.
  QVERIFY(entry.contains("\nTryExec=" + program + "\n"));
  QVERIFY(entry.contains("\nKeywords=sfv;crc;checksum;verify;release;\n"));
  QVERIFY(entry.contains("\nStartupWMClass=sfvdesk\n"));
  const QString package = ReadText(folders.data_home + "/mime/packages/zelvo-sfv.xml");
  QVERIFY(package.contains("<glob pattern=\"*.sfv\"/>"));
  QVERIFY(package.contains("<sub-class-of type=\"text/plain\"/>"));
  QVERIFY(package.contains("<comment>Zelvo CRC-32 datafile</comment>"));
  // The icon key of the class gives SFV files an icon of their own.
  QVERIFY(package.contains("<icon name=\"text-x-sfv\"/>"));
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QImage icon(folders.data_home +
                      QStringLiteral("/icons/hicolor/%1x%1/apps/zelvo-sfvdesk.png").arg(size));
    // An image that is missing or unreadable has a size of 0 by 0, so this checks that the file is
    // there too.
    QCOMPARE(icon.size(), QSize(size, size));
    const QImage file_icon(
        folders.data_home +
        QStringLiteral("/icons/hicolor/%1x%1/mimetypes/text-x-sfv.png").arg(size));
    QCOMPARE(file_icon.size(), QSize(size, size));
  }
  QCOMPARE(ReadText(folders.config_home + "/mimeapps.list"),
           QStringLiteral("[Default Applications]\ntext/plain=vim.desktop;\n"
                          "text/x-sfv=zelvo-sfvdesk.desktop;\n"));

  // Starts from the system's environment so that the tools keep PATH and the like, then points the
  // XDG folders at the temporary ones.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", folders.config_home);
  environment.insert("XDG_DATA_HOME", folders.data_home);
  // A folder that does not exist, so that no system-wide default can answer for the type.
  environment.insert("XDG_CONFIG_DIRS", dir.filePath("no-system-config"));
  environment.insert("XDG_DATA_DIRS", "/usr/share");
  // With a desktop named, the tools may prefer that desktop's own list of defaults, or another way
  // of asking, to the mimeapps.list written here.
  environment.remove("XDG_CURRENT_DESKTOP");
  environment.insert("LC_ALL", "C.UTF-8");  // the tools' texts in English

  const ToolRun valid = RunTool("desktop-file-validate", {entry_path}, environment);
  // A warning leaves the exit code at 0, so the output has to be empty as well.
  QVERIFY2(valid.status == 0 && valid.output.trimmed().isEmpty(), qPrintable(valid.output));
  const ToolRun query = RunTool("xdg-mime", {"query", "default", "text/x-sfv"}, environment);
  QCOMPARE(query.status, 0);
  QCOMPARE(query.output.trimmed(), QStringLiteral("zelvo-sfvdesk.desktop"));
  const ToolRun gio = RunTool("gio", {"mime", "text/x-sfv"}, environment);
  QCOMPARE(gio.status, 0);
  const QString first_line = gio.output.section(u'\n', 0, 0);
  // Both ends of the line are checked and the middle is left open, as the type stands there in
  // quotes whose form depends on the character set.
  QVERIFY2(first_line.startsWith("Default application for ") &&
               first_line.endsWith(": zelvo-sfvdesk.desktop"),
           qPrintable(gio.output));
  // The file type is known by its name alone.
  {
    QFile sfv(dir.filePath("cd1.sfv"));
    QVERIFY(sfv.open(QIODevice::WriteOnly));
    // The content is ordinary text, so looking into the file would give a plain text type;
    // text/x-sfv can come from the *.sfv pattern alone.
    sfv.write("cd1.rar 352441C2\r\n");
  }
  const ToolRun type = RunTool(
      "gio", {"info", "-a", "standard::content-type", dir.filePath("cd1.sfv")}, environment);
  QVERIFY2(type.output.contains("standard::content-type: text/x-sfv"), qPrintable(type.output));

  // "/unreg": back to what the user had, the type no longer known nor opened by us.
  QFile::remove(dir.filePath("cd1.sfv"));
  UnregisterSfvFileType(folders);
  QMap<QString, QByteArray> left = Tree(dir.path());
  left.remove(QDir(dir.path()).relativeFilePath(program));
  // The order is that of the sorted map, in which a capital comes before small letters: Thunar
  // before mimeapps.list. Neither key store, entry, package nor icons may be listed.
  QCOMPARE(left.keys(), (QStringList{"config/Thunar/uca.xml", "config/mimeapps.list",
                                     "data/nautilus/scripts/Mine"}));
  QCOMPARE(left["config/mimeapps.list"],
           QByteArray("[Default Applications]\ntext/plain=vim.desktop;\n"));
  QCOMPARE(left["config/Thunar/uca.xml"], users_uca);
  // Checked by itself because Tree() lists files, and an empty folder would have gone unseen.
  QVERIFY(!QFileInfo::exists(folders.config_home + "/zelvo"));
  const ToolRun after = RunTool("xdg-mime", {"query", "default", "text/x-sfv"}, environment);
  // Another program may well answer for the type now; the check is just that it is no longer ours.
  QVERIFY2(!after.output.contains("zelvo-sfvdesk"), qPrintable(after.output));
  // Nothing left to remove: no error.
  UnregisterSfvFileType(folders);
}

void RegistrationTest::keyNotOpened_data() {
  QTest::addColumn<QString>("fail_open");
  QTest::addColumn<bool>("made");  // whether an association can be made from what was written
  QTest::addColumn<QString>("comment");
  // The value of .sfv is what leads to the class, so without it none of the other rows can be
  // reached.
  QTest::newRow(".sfv: no file class, nothing made") << ".sfv" << false << "";
  QTest::newRow("SFV: no description, the class name") << "SFV" << true << "SFV";
  // The two verbs hold the same command, so either can supply the program when the other has no
  // value. This row and the next take away one each.
  QTest::newRow("default verb's command: the Open verb")
      << "SFV\\Shell\\SFV-Check\\command" << true << "Zelvo CRC-32 datafile";
  QTest::newRow("Open verb's command: the default verb")
      << "SFV\\Shell\\Open\\command" << true << "Zelvo CRC-32 datafile";
}

// A key that cannot be opened has its value skipped without a message, and the
// registration ends normally (with its confirmation) whatever the others hold.
void RegistrationTest::keyNotOpened() {
  QFETCH(QString, fail_open);
  QFETCH(bool, made);
  QFETCH(QString, comment);
  QTemporaryDir dir;
  const XdgFolders folders{dir.filePath("config"), dir.filePath("data")};
  FakeKeyStore store;
  store.fail_open = fail_open;
  QStringList commands;
  try {
    WriteKeyRows(store, SfvKeyRows(kProgram));
    // The tools are recorded instead of run, so this test works where they are not installed and
    // can check which were asked for.
    MakeFreedesktopAssociation(
        store, folders, [&](const QString& program, const QStringList&) { commands << program; });
  } catch (const std::runtime_error& e) {
    QFAIL(e.what());
  }
  // Makes sure the row was really skipped; otherwise the checks below would pass on a complete
  // table and prove nothing.
  QVERIFY(!store.DefaultValue(fail_open).has_value());
  const QString entry = ReadText(folders.data_home + "/applications/zelvo-sfvdesk.desktop");
  const QString package = ReadText(folders.data_home + "/mime/packages/zelvo-sfv.xml");
  if (!made) {
    QVERIFY(entry.isEmpty() && package.isEmpty() && commands.isEmpty());
    QVERIFY(!QFile::exists(folders.config_home + "/mimeapps.list"));
    return;
  }
  QVERIFY(entry.contains("\nExec=" + DesktopExec(kProgram) + "\n"));
  QVERIFY2(package.contains("<comment>" + comment + "</comment>"), qPrintable(package));
  // Checks the order too: the mime database first, then the desktop database, one run of each.
  QCOMPARE(commands, (QStringList{"update-mime-database", "update-desktop-database"}));
}

void RegistrationTest::keyStoreNotWritable_data() {
  QTest::addColumn<bool>("classes_writable");  // else the store's folder is read-only
  QTest::addColumn<QString>("error");
  QTest::addColumn<QStringList>("kept");  // keys whose value stays written
  QTest::newRow("store folder read-only") << false << "Failed to create key .sfv" << QStringList{};
  // The key SFV exists already, so creating and opening it succeed; its value is a new file in a
  // read-only folder, and that fails. The row before it, .sfv, has been written by then.
  QTest::newRow("key SFV read-only") << true << "Failed to set data for ''" << QStringList{".sfv"};
}

void RegistrationTest::keyStoreNotWritable() {
  QFETCH(bool, classes_writable);
  QFETCH(QString, error);
  QFETCH(QStringList, kept);
  QTemporaryDir dir;
  const XdgFolders folders{dir.filePath("config"), dir.filePath("data")};
  const QString classes = folders.KeyStoreRoot();
  // SFV has to exist before it is made read-only. In the other case the store's folder is made and
  // nothing in it, so the first key already fails.
  QVERIFY(QDir().mkpath(classes + (classes_writable ? "/SFV" : "")));
  const QString read_only = classes_writable ? classes + "/SFV" : classes;

  // Empty unless the test runs as root; further down this decides whether the registration runs
  // directly or as the other user.
  std::optional<zelvo::testing::UserIds> user;
  if (::geteuid() == 0) {
    // root writes anywhere: the registration runs as an unprivileged user.
    user = zelvo::testing::UnprivilegedUser();
    if (!user) QSKIP("running as root without a user to switch to");
    // The temporary folder admits its owner alone, so it has to change hands along with those
    // inside it. SFV is made here in both cases, which does not disturb the first: .sfv comes
    // before it and fails.
    for (const QString& folder : {dir.path(), folders.config_home, folders.config_home + "/zelvo",
                                  classes, folders.data_home, classes + "/SFV"}) {
      QDir().mkpath(folder);
      QVERIFY(::chown(QFile::encodeName(folder).constData(), user->uid, user->gid) == 0);
    }
    if (!zelvo::testing::CanReach(*user, QFile::encodeName(dir.path()).toStdString())) {
      QSKIP("the unprivileged user cannot reach the temporary folder");
    }
  }
  // Comes after the folders are made and given away. Without write permission no new entry can be
  // made in the folder, while the keys in it can still be read.
  QVERIFY(::chmod(QFile::encodeName(read_only).constData(), 0555) == 0);

  // Gives a number in place of a QtTest check, so the result can be passed back through RunAs(): 0
  // for the expected message, 2 for another one, 1 if nothing was thrown.
  auto registration = [&]() -> int {
    try {
      RegisterSfvFileType(kProgram, folders, [](const QString&, const QStringList&) {});
    } catch (const std::runtime_error& e) {
      return QString::fromUtf8(e.what()) == error ? 0 : 2;
    }
    return 1;
  };
  const int outcome = user ? zelvo::testing::RunAs(*user, registration) : registration();
  ::chmod(QFile::encodeName(read_only).constData(), 0755);
  // The folder is writable again before this check, because a failing QCOMPARE leaves the function
  // and the temporary folder could not be emptied otherwise.
  QCOMPARE(outcome, 0);

  // Rows written before the failure stay; nothing after it, and no association.
  const FileKeyStore store(classes);
  for (const KeyRow& row : SfvKeyRows(kProgram)) {
    // Compares both ways: a kept key must have a value and the rest must have none. With SFV
    // read-only that is one key with a value and seven without.
    QCOMPARE(store.DefaultValue(row.key).has_value(), kept.contains(row.key));
  }
  // The association is made from the finished key rows, so a failure among them must leave neither
  // entry, package nor default.
  QVERIFY(!QFile::exists(folders.data_home + "/applications/zelvo-sfvdesk.desktop"));
  QVERIFY(!QFile::exists(folders.data_home + "/mime/packages/zelvo-sfv.xml"));
  QVERIFY(!QFile::exists(folders.config_home + "/mimeapps.list"));
}

// Supplies main() and runs the slots of the class. The include below it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(RegistrationTest)
#include "test_registration.moc"
