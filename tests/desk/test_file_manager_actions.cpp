// The file managers' context actions "/reg" writes and "/unreg" removes: the
// Thunar uca.xml merge and removal (other actions kept byte for byte, ours
// once, malformed files left alone) and the Nautilus scripts, run with the
// paths Nautilus passes.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "platform/file_association.h"
#include "platform/file_manager_actions.h"

using namespace zelvo::desk;

namespace {

const QStringList kOurIds{"zelvo-sfvdesk-check-release", "zelvo-sfvdesk-create",
                          "zelvo-sfvdesk-check-files"};

const QByteArray kOtherAction =
    "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Open Terminal Here</name>\n"
    "\t<unique-id>1650000000000001-1</unique-id>\n\t<command>exo-open --launch TerminalEmulator "
    "--working-directory %f</command>\n\t<patterns>*</patterns>\n\t<startup-notify/>\n"
    "\t<directories/>\n</action>\n";

// The unique ids of the actions in a uca.xml, in file order.
QStringList ActionIds(const QByteArray& uca) {
  QStringList ids;
  QXmlStreamReader reader(uca);
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"unique-id") {
      ids << reader.readElementText();
    }
  }
  return reader.hasError() ? QStringList{"<error>"} : ids;
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class FileManagerActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void merge_data();
  void merge();
  void remove_data();
  void remove();
  void programPathInCommand();
  void registrationFiles();
  void malformedUcaLeftAlone();
  void nautilusScriptsPassPaths();
};

void FileManagerActionsTest::merge_data() {
  QTest::addColumn<QByteArray>("uca");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QStringList>("ids");  // after the merge
  // The part of the old file that must come first, byte for byte.
  QTest::addColumn<QByteArray>("kept_prefix");

  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n";
  const QString other = "1650000000000001-1";
  QByteArray ours_one =
      "<action><name>Check release</name><unique-id>zelvo-sfvdesk-create</unique-id></action>\n";
  QByteArray all_ours = head;
  for (const QString& id : kOurIds)
    all_ours += "<action><unique-id>" + id.toUtf8() + "</unique-id></action>\n";
  all_ours += "</actions>\n";

  QTest::newRow("no file") << QByteArray() << int(ThunarMerge::Added) << kOurIds << QByteArray();
  QTest::newRow("blank file") << QByteArray(" \n\t\n") << int(ThunarMerge::Added) << kOurIds
                              << QByteArray();
  QTest::newRow("other actions") << head + kOtherAction + "</actions>\n"
                                 << int(ThunarMerge::Added) << QStringList{other} + kOurIds
                                 << head + kOtherAction;
  QTest::newRow("close tag on the last action's line")
      << head + kOtherAction.chopped(1) + "</actions>" << int(ThunarMerge::Added)
      << QStringList{other} + kOurIds << head + kOtherAction.chopped(1);
  const QByteArray non_ascii = QByteArray(kOtherAction).replace("Terminal Here", "Terminál ☂");
  QTest::newRow("non-ASCII and a comment after the root")
      << head + non_ascii + "</actions>\n<!-- </actions> -->\n"
      << int(ThunarMerge::Added) << QStringList{other} + kOurIds << head + non_ascii;
  QTest::newRow("empty root") << QByteArray("<?xml version=\"1.0\"?>\n<actions/>\n")
                              << int(ThunarMerge::Added) << kOurIds
                              << QByteArray("<?xml version=\"1.0\"?>\n");
  QTest::newRow("one of ours there")
      << head + ours_one + "</actions>\n"
      << int(ThunarMerge::Added) << QStringList{kOurIds[1], kOurIds[0], kOurIds[2]}
      << head + ours_one;
  QTest::newRow("all ours there") << all_ours << int(ThunarMerge::AlreadyThere) << QStringList{}
                                  << QByteArray();
  QTest::newRow("not XML") << QByteArray("actions {\n}\n") << int(ThunarMerge::Malformed)
                           << QStringList{} << QByteArray();
  QTest::newRow("cut short") << head + kOtherAction.left(40) << int(ThunarMerge::Malformed)
                             << QStringList{} << QByteArray();
  QTest::newRow("another root") << QByteArray("<menu><action/></menu>\n")
                                << int(ThunarMerge::Malformed) << QStringList{} << QByteArray();
  QTest::newRow("not UTF-8") << head + "<action><name>\xe9t\xe9</name></action>\n</actions>\n"
                             << int(ThunarMerge::Malformed) << QStringList{} << QByteArray();
}

void FileManagerActionsTest::merge() {
  QFETCH(QByteArray, uca);
  QFETCH(int, outcome);
  QFETCH(QStringList, ids);
  QFETCH(QByteArray, kept_prefix);

  const ThunarMerge merged = MergeThunarActions(uca, "/usr/bin/sfvdesk");
  QCOMPARE(int(merged.outcome), outcome);
  if (outcome != ThunarMerge::Added) {
    QVERIFY(merged.text.isEmpty());
    return;
  }
  QCOMPARE(ActionIds(merged.text), ids);
  QVERIFY2(merged.text.startsWith(kept_prefix), merged.text.constData());
  // What followed the old root's close tag is still there, after ours.
  const qsizetype close = uca.lastIndexOf("</actions>");
  if (close >= 0) QVERIFY(merged.text.endsWith(uca.mid(close)));
  // A second merge adds nothing.
  QCOMPARE(int(MergeThunarActions(merged.text, "/usr/bin/sfvdesk").outcome),
           int(ThunarMerge::AlreadyThere));
}

void FileManagerActionsTest::remove_data() {
  QTest::addColumn<QByteArray>("uca");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QByteArray>("expected");  // the text when removed

  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n";
  const QByteArray others = head + kOtherAction + "</actions>\n";
  const auto merged = [](const QByteArray& uca) {
    return MergeThunarActions(uca, "/usr/bin/sfvdesk").text;
  };
  const auto ours = [](const char* id) {
    return "<action><unique-id>" + QByteArray(id) + "</unique-id></action>";
  };

  QTest::newRow("ours only") << merged({}) << int(ThunarRemoval::Removed) << head + "</actions>\n";
  QTest::newRow("ours after another") << merged(others) << int(ThunarRemoval::Removed) << others;
  QTest::newRow("ours between others")
      << QByteArray(merged(others)).replace("</actions>", kOtherAction + "</actions>")
      << int(ThunarRemoval::Removed) << head + kOtherAction + kOtherAction + "</actions>\n";
  QTest::newRow("ours in an empty root")
      << merged("<?xml version=\"1.0\"?>\n<actions/>\n") << int(ThunarRemoval::Removed)
      << QByteArray("<?xml version=\"1.0\"?>\n<actions>\n</actions>\n");
  // Only the line end merged in before them is left over.
  QTest::newRow("ours after the last action's line")
      << merged(head + kOtherAction.chopped(1) + "</actions>") << int(ThunarRemoval::Removed)
      << head + kOtherAction + "</actions>";
  const QByteArray mine = "  <action><unique-id>1</unique-id><name>Ünïcode 😀</name></action>";
  QTest::newRow("indented, CRLF, shared lines, an id with blanks")
      << "<actions>\r\n" + mine +
             "\r\n  <action>\r\n    <unique-id> zelvo-sfvdesk-create </unique-id>\r\n"
             "  </action>\r\n\t" +
             ours("zelvo-sfvdesk-check-files") + "<action><unique-id>2</unique-id></action>" +
             ours("zelvo-sfvdesk-check-release") + "  \r\n</actions>\r\n"
      << int(ThunarRemoval::Removed)
      << "<actions>\r\n" + mine +
             "\r\n  <action><unique-id>2</unique-id></action>  \r\n</actions>\r\n";
  QTest::newRow("a comment between two copies of ours")
      << head + ours("zelvo-sfvdesk-create") + "\n<!-- mine -->\n" + ours("zelvo-sfvdesk-create") +
             "\n</actions>\n"
      << int(ThunarRemoval::Removed) << head + "<!-- mine -->\n</actions>\n";

  QTest::newRow("none of ours") << others << int(ThunarRemoval::NoneThere) << QByteArray();
  QTest::newRow("our id outside an action")
      << head + "<menu><unique-id>zelvo-sfvdesk-create</unique-id></menu>\n</actions>\n"
      << int(ThunarRemoval::NoneThere) << QByteArray();
  QTest::newRow("not XML") << QByteArray("actions {\n}\n") << int(ThunarRemoval::Malformed)
                           << QByteArray();
  QTest::newRow("cut short") << merged(others).chopped(12) << int(ThunarRemoval::Malformed)
                             << QByteArray();
  QTest::newRow("another root") << "<menu>" + ours("zelvo-sfvdesk-create") + "</menu>\n"
                                << int(ThunarRemoval::Malformed) << QByteArray();
  QTest::newRow("not UTF-8") << head + ours("zelvo-sfvdesk-create") +
                                    "<action><name>\xe9t\xe9</name></action>\n</actions>\n"
                             << int(ThunarRemoval::Malformed) << QByteArray();
}

void FileManagerActionsTest::remove() {
  QFETCH(QByteArray, uca);
  QFETCH(int, outcome);
  QFETCH(QByteArray, expected);

  const ThunarRemoval removal = RemoveThunarActions(uca);
  QCOMPARE(int(removal.outcome), outcome);
  QCOMPARE(removal.text, expected);
  // Nothing of ours is left to remove.
  if (outcome == ThunarRemoval::Removed) {
    QCOMPARE(int(RemoveThunarActions(removal.text).outcome), int(ThunarRemoval::NoneThere));
  }
}

void FileManagerActionsTest::programPathInCommand() {
  // The program path is one shell word, with its % doubled for Thunar's tokens
  // and XML-escaped in the file.
  const ThunarMerge merged = MergeThunarActions({}, "/opt/it's <100%>/sfvdesk");
  QVERIFY(
      merged.text.contains("<command>'/opt/it'\\''s &lt;100%%&gt;/sfvdesk' --check %f</command>"));
  QVERIFY(merged.text.contains("' --create %F</command>"));
  QVERIFY(merged.text.contains("' --check-files %F</command>"));
  QCOMPARE(ShellQuoted("a'b"), QString("'a'\\''b'"));
}

void FileManagerActionsTest::registrationFiles() {
  QTemporaryDir dir;
  const XdgFolders folders{dir.filePath("config"), dir.filePath("data")};
  const QString uca = ThunarActionsFile(folders);
  QVERIFY(WriteBytes(uca, "<actions>\n" + kOtherAction + "</actions>\n"));
  struct stat before {};
  QCOMPARE(stat(QFile::encodeName(uca).constData(), &before), 0);

  QCOMPARE(AddFileManagerActions("/usr/bin/sfvdesk", folders), QStringList{});
  const QByteArray once = ReadBytes(uca);
  QVERIFY(once.startsWith("<actions>\n" + kOtherAction));
  QCOMPARE(ActionIds(once).size(), 4);
  // Replaced by a new file, not rewritten in place.
  struct stat after {};
  QCOMPARE(stat(QFile::encodeName(uca).constData(), &after), 0);
  QVERIFY(after.st_ino != before.st_ino);

  // Again: nothing changes.
  QCOMPARE(AddFileManagerActions("/usr/bin/sfvdesk", folders), QStringList{});
  QCOMPARE(ReadBytes(uca), once);

  const QString scripts_folder = NautilusScriptsFolder(folders);
  const QStringList scripts = QDir(scripts_folder).entryList(QDir::Files);
  QCOMPARE(scripts.size(), 3);
  for (const QString& name : scripts) {
    QVERIFY2(QFileInfo(scripts_folder + '/' + name).isExecutable(), qPrintable(name));
  }

  // Removed again: the user's own script and action stay, uca.xml is replaced.
  QVERIFY(WriteBytes(scripts_folder + "/Mine", "#!/bin/sh\n"));
  QCOMPARE(stat(QFile::encodeName(uca).constData(), &before), 0);
  RemoveFileManagerActions(folders);
  QCOMPARE(QDir(scripts_folder).entryList(QDir::Files), QStringList{"Mine"});
  QCOMPARE(ReadBytes(uca), "<actions>\n" + kOtherAction + "</actions>\n");
  QCOMPARE(stat(QFile::encodeName(uca).constData(), &after), 0);
  QVERIFY(after.st_ino != before.st_ino);
  // Nothing of ours left: no file is touched, none missing is an error.
  RemoveFileManagerActions(folders);
  QCOMPARE(stat(QFile::encodeName(uca).constData(), &before), 0);
  QCOMPARE(before.st_ino, after.st_ino);
  QCOMPARE(QFileInfo(uca).dir().entryList(QDir::Files), QStringList{"uca.xml"});
  QVERIFY(QFile::remove(uca));
  RemoveFileManagerActions(folders);
  QVERIFY(!QFileInfo::exists(uca));
}

void FileManagerActionsTest::malformedUcaLeftAlone() {
  QTemporaryDir dir;
  const XdgFolders folders{dir.filePath("config"), dir.filePath("data")};
  const QString uca = ThunarActionsFile(folders);
  const QByteArray broken = "<actions>\n" + kOtherAction;  // never closed
  QVERIFY(WriteBytes(uca, broken));
  QCOMPARE(AddFileManagerActions("/usr/bin/sfvdesk", folders),
           QStringList{"Thunar actions were not added: its uca.xml could not be read."});
  QCOMPARE(ReadBytes(uca), broken);
  QCOMPARE(QFileInfo(uca).dir().entryList(QDir::Files), QStringList{"uca.xml"});  // no leftovers
  // Removing leaves it alone too, without an error.
  RemoveFileManagerActions(folders);
  QCOMPARE(ReadBytes(uca), broken);
  QCOMPARE(QFileInfo(uca).dir().entryList(QDir::Files), QStringList{"uca.xml"});
}

void FileManagerActionsTest::nautilusScriptsPassPaths() {
  QTemporaryDir dir;
  // A stand-in program that prints its arguments, one a line, each in brackets.
  const QString program = dir.filePath("fake sfvdesk");
  QVERIFY(WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n"));
  QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  const QString selected = "/m/My Album/*.sfv\n/m/b\n";
  const struct {
    QString name;
    QString expected;
  } cases[] = {
      {"Check release (Zelvo)", "[--check]\n[/m/My Album/*.sfv]\n"},
      {"Create SFV file (Zelvo)", "[--create]\n[/m/My Album/*.sfv]\n[/m/b]\n"},
      {"Check against SFV file (Zelvo)", "[--check-files]\n[/m/My Album/*.sfv]\n[/m/b]\n"},
  };
  const std::vector<NautilusScript> scripts = NautilusScripts(program);
  QCOMPARE(scripts.size(), std::size(cases));
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    QCOMPARE(scripts[i].name, cases[i].name);
    const QString path = dir.filePath("script");
    QFile::remove(path);
    QVERIFY(WriteBytes(path, scripts[i].text));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", selected);
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", {path});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), cases[i].expected);
  }
}

QTEST_GUILESS_MAIN(FileManagerActionsTest)
#include "test_file_manager_actions.moc"
