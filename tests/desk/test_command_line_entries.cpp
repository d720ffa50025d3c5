// The command-line entries the file managers call: --check, --create and
// --check-files, their argument rules and what each makes of the window.
#include <QPlainTextEdit>

#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "modes/check_single_mode.h"
#include "modes/create_mode.h"
#include "modes/create_rules.h"
#include "window/file_browser.h"
#include "window/startup_args.h"

using namespace zelvo::desk;
using namespace zelvo::desk::testing;

namespace {

// "123456789" has the CRC-32 CBF43926.
const QByteArray kCheckData = "123456789";

}  // namespace

// Feeds command-line arguments through the window's start-up and compares the panel, fields, lists
// and message boxes that result. Start turns text into bytes for StartWithBytes, which hands the
// settings to the form and then runs the start-up handler itself, so a test can look at the
// outcome as soon as the call returns. Tests that need a mode fetch it with Find and read its
// widgets, while dialogs_ keeps the boxes shown and supplies the answers to questions. The rules,
// volumeQuestion and commonFolder tests call the deciding functions directly and do not start the
// window up. A window is opened before a test row and closed after it, so rows share no state.
class CommandLineEntriesTest : public QObject, public ModeTestWindow {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(OpenWindow("entries")); }
  void cleanup() { CloseWindow(); }

  void rules_data();
  void rules();
  void usageProblem();
  void checkRelease();
  void volumeQuestion_data();
  void volumeQuestion();
  void commonFolder_data();
  void commonFolder();
  void createFromFolder_data();
  void createFromFolder();
  void createFromFilesAndMissing();
  void createPresetNameKeptUntilEdited();
  void checkFiles_data();
  void checkFiles();
  void namesThatAreNotUtf8();

 private:
  // Enough for names that are valid text. A name with bytes that are no UTF-8 cannot pass through
  // a QString unchanged and has to go to StartWithBytes.
  void Start(const QStringList& arguments) { StartWithBytes(Bytes(arguments)); }
  void StartWithBytes(const QList<QByteArray>& arguments) {
    StartUpSettings settings;
    settings.arguments = arguments;
    // Relative arguments are resolved against this folder, so "rel/rel.sfv" means the file
    // WriteFile put under Path("rel/rel.sfv").
    settings.start_directory = QFile::encodeName(dir_->path());
    form_->SetStartUp(settings);
    // Called directly instead of waiting for a timer to fire. The settings must already be set, as
    // this is the step that acts on them.
    form_->StartUpTimerTimer();
  }
  // Searches the form's children by type, at any depth. The form keeps ownership, so the pointer
  // must not be used once the window is closed.
  template <typename Mode>
  Mode* Find() const {
    return form_->findChild<Mode*>();
  }
};

// The expected values assume the start folder "/start" and a file system in which "/start/r.sfv"
// is the one existing path. Entries for a single file fill path, those for several fill paths, and
// the other column stays empty.
void CommandLineEntriesTest::rules_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QStringList>("paths");

  // --check takes one file, so the third argument is dropped. The relative "r.sfv" becomes
  // "/start/r.sfv".
  QTest::newRow("--check") << QStringList{"--check", "r.sfv", "ignored"}
                           << int(StartUpAction::CheckRelease) << "/start/r.sfv" << QStringList{};
  QTest::newRow("--check, absolute")
      << QStringList{"--check", "/m/r.sfv"} << int(StartUpAction::CheckRelease) << "/m/r.sfv"
      << QStringList{};
  QTest::newRow("--check alone") << QStringList{"--check"} << int(StartUpAction::Usage) << QString()
                                 << QStringList{};
  // An empty argument counts as no argument at all, so this ends in the same usage problem as
  // --check alone.
  QTest::newRow("--check, empty") << QStringList{"--check", ""} << int(StartUpAction::Usage)
                                  << QString() << QStringList{};
  // The empty argument is skipped, the absolute path stays and "b.mp3" gets the start folder in
  // front. Neither path exists for the predicate in rules(), so a missing file is no reason to
  // refuse the entry at this stage.
  QTest::newRow("--create") << QStringList{"--create", "/m/Album", "", "b.mp3"}
                            << int(StartUpAction::Create) << QString()
                            << QStringList{"/m/Album", "/start/b.mp3"};
  QTest::newRow("--create alone") << QStringList{"--create"} << int(StartUpAction::Usage)
                                  << QString() << QStringList{};
  QTest::newRow("--check-files") << QStringList{"--check-files", "a.r00", "/m/a.r01"}
                                 << int(StartUpAction::CheckFiles) << QString()
                                 << QStringList{"/start/a.r00", "/m/a.r01"};
  QTest::newRow("--check-files, only empty")
      << QStringList{"--check-files", ""} << int(StartUpAction::Usage) << QString()
      << QStringList{};
  // Only the first argument is looked at for an entry, as for everything else.
  QTest::newRow("/reg --check") << QStringList{"/reg", "--check", "r.sfv"}
                                << int(StartUpAction::Register) << QString() << QStringList{};
  // The first argument is an existing file, which settles the action; the --check behind it is not
  // read as an entry.
  QTest::newRow("a file, then --check")
      << QStringList{"r.sfv", "--check", "r.sfv"} << int(StartUpAction::ShowFile) << "/start/r.sfv"
      << QStringList{};
  // Entries are spelled exactly; anything else is a path.
  QTest::newRow("--CHECK") << QStringList{"--CHECK", "r.sfv"} << int(StartUpAction::Nothing)
                           << QString() << QStringList{};
}

void CommandLineEntriesTest::rules() {
  QFETCH(QStringList, arguments);
  QFETCH(int, kind);
  QFETCH(QString, path);
  QFETCH(QStringList, paths);
  // The predicate stands in for the file system, which keeps the rows independent of what the
  // machine has on disk.
  const StartUpAction action = DecideStartUp(
      Bytes(arguments), "/start", [](const QByteArray& p) { return p == "/start/r.sfv"; });
  QCOMPARE(int(action.kind), kind);
  QCOMPARE(action.path, path.toUtf8());
  QCOMPARE(action.paths, Bytes(paths));
  // Checks both directions: a usage action must carry a problem text, and the other kinds must
  // have none.
  QCOMPARE(action.problem.isEmpty(), kind != StartUpAction::Usage);
}

void CommandLineEntriesTest::usageProblem() {
  Start({"--create"});
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown.front().text,
           QStringLiteral("sfvdesk --create needs at least one file or folder."));
  QCOMPARE(dialogs_->shown.front().owner, BoxOwner::FreeStanding);
  // isVisibleTo asks whether the panel would show if the form did, so the check holds even while
  // the form itself is not on screen.
  QVERIFY(form_->IntroPanel->isVisibleTo(form_.get()));
  QVERIFY(!form_->SFV_Create_Panel->isVisibleTo(form_.get()));
}

void CommandLineEntriesTest::checkRelease() {
  WriteFile(Path("rel/cd1.r00"), kCheckData);
  WriteFile(Path("rel/cd1.r01"), "damaged");
  // Both lines expect the CRC of kCheckData. cd1.r00 holds exactly that and is good, while cd1.r01
  // holds "damaged" and so must turn up in Status2b.
  WriteFile(Path("rel/rel.sfv"), "cd1.r00 CBF43926\r\ncd1.r01 CBF43926\r\n");
  // A relative path is taken from the folder the program started in.
  Start({"--check", "rel/rel.sfv"});
  auto* mode = Find<CheckReleaseMode>();
  QVERIFY(form_->Check_All_Panel->isVisibleTo(form_.get()));
  QCOMPARE(mode->ChA_SFV_FN_Edit->text(), Path("rel/rel.sfv"));
  const QString log = mode->Status2->toPlainText();
  QVERIFY2(log.contains("cd1.r00") && log.contains("GOOD"), qPrintable(log));
  QVERIFY2(mode->Status2b->toPlainText().contains("cd1.r01"),
           qPrintable(mode->Status2b->toPlainText()));
  QVERIFY(dialogs_->shown.empty());
}

// Up to ten names are listed in full. Beyond that the rest is a count: twelve files give f1 to f10
// and "and 2 more".
void CommandLineEntriesTest::volumeQuestion_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("question");
  const QString many =
      QStringLiteral("Add %1 files that are not part of a RAR archive or MP3 set?");
  // A single file has its own wording, "1 file that is", so it cannot be built from the plural
  // template.
  QTest::newRow("one") << 1 << "Add 1 file that is not part of a RAR archive or MP3 set?\n\nf1.txt";
  QTest::newRow("two") << 2 << many.arg(2) + "\n\nf1.txt\nf2.txt";
  QTest::newRow("ten") << 10
                       << many.arg(10) +
                              "\n\nf1.txt\nf2.txt\nf3.txt\nf4.txt\nf5.txt\nf6.txt\nf7.txt"
                              "\nf8.txt\nf9.txt\nf10.txt";
  QTest::newRow("twelve") << 12
                          << many.arg(12) +
                                 "\n\nf1.txt\nf2.txt\nf3.txt\nf4.txt\nf5.txt\nf6.txt\nf7.txt"
                                 "\nf8.txt\nf9.txt\nf10.txt\nand 2 more";
}

void CommandLineEntriesTest::volumeQuestion() {
  QFETCH(int, count);
  QFETCH(QString, question);
  QStringList names;
  for (int i = 1; i <= count; ++i) names << QStringLiteral("f%1.txt").arg(i);
  QCOMPARE(VolumeQuestionForMany(names), question);
}

void CommandLineEntriesTest::commonFolder_data() {
  QTest::addColumn<QStringList>("folders");
  QTest::addColumn<QString>("common");
  QTest::newRow("one") << QStringList{"/m/Album"} << "/m/Album";
  QTest::newRow("one, trailing /") << QStringList{"/m/Album/"} << "/m/Album";
  QTest::newRow("same twice") << QStringList{"/m/Album", "/m/Album"} << "/m/Album";
  QTest::newRow("a folder and its subfolder")
      << QStringList{"/m/Album", "/m/Album/cd2"} << "/m/Album";
  QTest::newRow("siblings") << QStringList{"/m/Album/cd1", "/m/Album/cd2"} << "/m/Album";
  // The two paths share the characters "/m/Album", but that is no folder of theirs. Comparing
  // whole names leaves "/m".
  QTest::newRow("by whole names") << QStringList{"/m/Album1", "/m/Album2"} << "/m";
  // When nothing but the root is shared the result is "/", which keeps it distinct from the empty
  // result for no folders.
  QTest::newRow("only the root") << QStringList{"/a", "/b"} << "/";
  QTest::newRow("none") << QStringList{} << QString();
}

void CommandLineEntriesTest::commonFolder() {
  QFETCH(QStringList, folders);
  QFETCH(QString, common);
  QList<QByteArray> bytes;
  for (const QString& folder : folders) bytes << folder.toUtf8();
  QCOMPARE(CommonFolder(bytes), common.toUtf8());
}

void CommandLineEntriesTest::createFromFolder_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("Yes") << true
                       << QStringList{"Album/cd1.r00", "Album/cd1.rar", "Album/info.nfo",
                                      "Album/notes.txt"};
  QTest::newRow("No") << false << QStringList{"Album/cd1.r00", "Album/cd1.rar"};
}

void CommandLineEntriesTest::createFromFolder() {
  QFETCH(bool, yes);
  QFETCH(QStringList, entries);
  // The .rar and .r00 files form a volume set and go in unasked, the .txt and .nfo files need the
  // question, and sub/deeper.r01 must stay out because subfolders are not entered.
  for (const char* name : {"cd1.rar", "cd1.r00", "notes.txt", "info.nfo", "sub/deeper.r01"}) {
    WriteFile(Path(QStringLiteral("Album/") + name), kCheckData);
  }
  // Its extension would fit a volume set, so its absence from the entries shows that hidden files
  // are passed over.
  WriteFile(Path("Album/.hidden.r02"), kCheckData);
  WriteFile(Path("Album/Album.sfv"), "old.r00 CBF43926\r\n");  // an earlier run's SFV file
  WriteFile(Path("Album/cd1.SFV"), "cd1.r00 CBF43926\r\n");    // the release's own
  dialogs_->yes_no_answers = {yes};

  // The trailing slash must not leave an empty folder name: the SFV file is still named
  // Album/Album.sfv and the browser's folder has no slash at the end.
  Start({"--create", Path("Album/")});
  auto* mode = Find<CreateMode>();
  QVERIFY(form_->SFV_Create_Panel->isVisibleTo(form_.get()));
  QCOMPARE(mode->SFVname1->text(), Path("Album/Album.sfv"));
  // The browser shows the folder given, not the one the program started in.
  QCOMPARE(mode->browser().folder(), Path("Album"));
  // One question for the whole start, the files not in a volume set counted and
  // named; the folder's SFV files are none of its files.
  QCOMPARE(dialogs_->shown.size(), std::size_t{1});
  QCOMPARE(dialogs_->shown.front().kind, ShownBox::YesNo);
  QCOMPARE(dialogs_->shown.front().text,
           QStringLiteral("Add 2 files that are not part of a RAR archive or MP3 set?\n\n"
                          "info.nfo\nnotes.txt"));
  QStringList expected;
  for (const QString& entry : entries) expected << Path(entry);
  // Compares the complete list in order, so a hidden file, a subfolder's file or an SFV file
  // slipping in would fail here, too.
  QCOMPARE(mode->Entries(), expected);
  // Nothing written: the old SFV file is as it was.
  QFile old(Path("Album/Album.sfv"));
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.readAll(), QByteArray("old.r00 CBF43926\r\n"));
}

void CommandLineEntriesTest::createFromFilesAndMissing() {
  WriteFile(Path("set/a.r00"), kCheckData);
  WriteFile(Path("set/a.r01"), kCheckData);
  WriteFile(Path("other/b.mp3"), kCheckData);
  // The order matters: set/a.r01 comes first and so decides the SFV name. Its neighbour a.r00 is
  // on disk but not given, and must not be added.
  Start({"--create", Path("set/a.r01"), Path("other/b.mp3"), Path("set/missing.r02")});
  auto* mode = Find<CreateMode>();
  // The folder holding the first file names the SFV file.
  QCOMPARE(mode->SFVname1->text(), Path("set/set.sfv"));
  QCOMPARE(mode->browser().folder(), dir_->path());  // the folder holding set/ and other/
  // The entries come out sorted by path, not in the order given, so other/b.mp3 precedes
  // set/a.r01.
  QCOMPARE(mode->Entries(), (QStringList{Path("other/b.mp3"), Path("set/a.r01")}));
  QCOMPARE(dialogs_->CountOf(ShownBox::YesNo), 0);
  // The missing file is reported in one box and does not stop the two existing files from being
  // added.
  QCOMPARE(dialogs_->CountOf(ShownBox::Info), 1);
  QVERIFY(dialogs_->shown.back().text.endsWith(Path("set/missing.r02")));
}

void CommandLineEntriesTest::createPresetNameKeptUntilEdited() {
  WriteFile(Path("Album/cd1.r00"), kCheckData);
  form_->show();
  // Keyboard focus moves between widgets as it does for a user only while the window is active,
  // and the steps below depend on the edit gaining and losing it.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  Start({"--create", Path("Album")});
  auto* mode = Find<CreateMode>();
  // Counts the log lines that announce an output name, which tells whether leaving the edit was
  // taken as a new name.
  const auto named_lines = [mode] {
    return mode->Status1->toPlainText().count(QStringLiteral("Output filename -> "));
  };

  // Into the edit and out again without a key: the folder's letter case stays.
  mode->SFVname1->setFocus();
  mode->ListBox1->setFocus();
  QCOMPARE(mode->SFVname1->text(), Path("Album/Album.sfv"));
  QCOMPARE(named_lines(), 1);

  // An edited name is completed as any typed one: ".sfv" added, the file name lowered.
  mode->SFVname1->setFocus();
  mode->SFVname1->selectAll();
  // Real key events are sent, since the case under test is a user's edit and not a text set by the
  // program.
  QTest::keyClicks(mode->SFVname1, Path("Album/Mine"));
  mode->ListBox1->setFocus();
  // "Mine" becomes "mine.sfv", while the folder part "Album" keeps its capital.
  QCOMPARE(mode->SFVname1->text(), Path("Album/mine.sfv"));
  QCOMPARE(named_lines(), 2);
}

void CommandLineEntriesTest::checkFiles_data() {
  QTest::addColumn<QStringList>("sfv_files");
  QTest::addColumn<QStringList>("given");  // the SFV files among the arguments
  QTest::addColumn<QString>("sfv");        // the one checked against; empty: no run
  QTest::addColumn<QByteArray>("lines");   // the lists' text; empty: SFV lines
  // No list is among the arguments, so the one lying beside the targets is used. Its upper-case
  // extension does not keep it from being found.
  QTest::newRow("one SFV file") << QStringList{"rel.SFV"} << QStringList{} << "rel.SFV"
                                << QByteArray();
  // With two candidates and none given there is no telling which is meant, so no check runs.
  QTest::newRow("two SFV files") << QStringList{"rel.sfv", "more.sfv"} << QStringList{} << QString()
                                 << QByteArray();
  QTest::newRow("none") << QStringList{} << QStringList{} << QString() << QByteArray();
  QTest::newRow("one SFV file given")
      << QStringList{"rel.sfv", "more.sfv"} << QStringList{"rel.sfv"} << "rel.sfv" << QByteArray();
  QTest::newRow("one SFV file given, upper case")
      << QStringList{"rel.SFV"} << QStringList{"rel.SFV"} << "rel.SFV" << QByteArray();
  QTest::newRow("two SFV files given")
      << QStringList{"rel.sfv", "more.sfv"} << QStringList{"rel.sfv", "more.sfv"} << QString()
      << QByteArray();
  // Lists whose names tell nothing, known by their content.
  QTest::newRow("an SFV given by another name")
      << QStringList{"rel.lst"} << QStringList{"rel.lst"} << "rel.lst" << QByteArray();
  // Both lines carry the same digest, so cd1.r00 matches and the damaged cd1.r01 does not, giving
  // the same log as the SFV rows.
  QTest::newRow("a digest list given by another name")
      << QStringList{"checks"} << QStringList{"checks"} << "checks"
      << QByteArray(
             "25f9e794323b453885f5181f1b624d0b  cd1.r00\n"
             "25f9e794323b453885f5181f1b624d0b  cd1.r01\n");
  QTest::newRow("a digest list named for its algorithm")
      << QStringList{"MD5SUMS"} << QStringList{"MD5SUMS"} << "MD5SUMS"
      << QByteArray(
             "25f9e794323b453885f5181f1b624d0b  cd1.r00\n"
             "25f9e794323b453885f5181f1b624d0b  cd1.r01\n");
}

void CommandLineEntriesTest::checkFiles() {
  QFETCH(QStringList, sfv_files);
  QFETCH(QStringList, given);
  QFETCH(QString, sfv);
  QFETCH(QByteArray, lines);
  const bool runs = !sfv.isEmpty();
  WriteFile(Path("rel/cd1.r00"), kCheckData);
  WriteFile(Path("rel/cd1.r01"), "damaged");
  for (const QString& name : sfv_files) {
    WriteFile(Path("rel/" + name),
              lines.isEmpty() ? QByteArray("cd1.r00 CBF43926\r\ncd1.r01 CBF43926\r\n") : lines);
  }
  QStringList arguments{"--check-files", Path("rel/cd1.r00")};
  for (const QString& name : given) arguments << Path("rel/" + name);
  // The lists sit between the two targets and the folder comes last, so the sorting of arguments
  // cannot rely on their position.
  arguments << Path("rel/cd1.r01") << Path("rel");
  Start(arguments);
  auto* mode = Find<CheckSingleMode>();
  QVERIFY(form_->Check_Single_Panel->isVisibleTo(form_.get()));
  // A folder is no target, nor is an SFV file given.
  QCOMPARE(mode->Targets(), (QStringList{Path("rel/cd1.r00"), Path("rel/cd1.r01")}));
  QCOMPARE(mode->SingleSFVName->text(), runs ? Path("rel/" + sfv) : QString());
  const QString log = mode->Status3->toPlainText();
  // Compared with runs, this demands the two result lines when a list was chosen and their absence
  // when none was.
  QVERIFY2(log.contains("GOOD      : cd1.r00\nBAD       : cd1.r01") == runs, qPrintable(log));
  QVERIFY2(!log.contains("NOT LISTED"), qPrintable(log));
  // Holds for the rows without a run as well: an undecided list leaves the field empty and raises
  // no box.
  QVERIFY(dialogs_->shown.empty());
}

void CommandLineEntriesTest::namesThatAreNotUtf8() {
  // Latin-1 names, as a file manager passes them: bytes 0xE9, 0xFF and 0xFE are no UTF-8.
  QVERIFY(QDir().mkpath(Path("rel")));
  // From here on the paths are built as bytes. Going through QString would replace the odd bytes
  // and name a different file.
  const QByteArray folder = QFile::encodeName(Path("rel"));
  const QByteArray file = folder + "/caf\xe9.r00";
  const QByteArray sfv = folder + "/bad\xff\xfe.sfv";
  WriteFsFile(file, kCheckData);
  // The list refers to the file by the same raw byte, so the lookup has to compare names without
  // decoding them.
  WriteFsFile(sfv, "caf\xe9.r00 CBF43926\r\n");

  // --check, relative to the folder the program started in.
  StartWithBytes({"--check", "rel/bad\xff\xfe.sfv"});
  auto* release = Find<CheckReleaseMode>();
  // Each undecodable byte shows as one U+FFFD, so 0xFF 0xFE gives two. That text no longer names
  // the file; the GOOD below proves the check opened it by its bytes.
  QCOMPARE(release->ChA_SFV_FN_Edit->text(), Path("rel/bad\ufffd\ufffd.sfv"));
  QVERIFY2(release->Status2->toPlainText().contains("GOOD"),
           qPrintable(release->Status2->toPlainText()));
  QVERIFY(dialogs_->shown.empty());

  // --check-files, the SFV file among the files.
  StartWithBytes({"--check-files", file, sfv});
  auto* single = Find<CheckSingleMode>();
  // FsTargets holds the real name and Targets the text for display. The SFV file given alongside
  // appears in neither.
  QCOMPARE(single->FsTargets(), QList<QByteArray>{file});
  QCOMPARE(single->Targets(), QStringList{Path("rel/caf\ufffd.r00")});
  QVERIFY2(single->Status3->toPlainText().contains("GOOD"),
           qPrintable(single->Status3->toPlainText()));
  QVERIFY(dialogs_->shown.empty());

  // --create with the file, and with its folder (whose SFV file is left out).
  auto* create = Find<CreateMode>();
  StartWithBytes({"--create", file});
  QCOMPARE(create->FsEntries(), QList<QByteArray>{file});
  // Empties the list between the two starts. Otherwise the entry left by the first would satisfy
  // the check after the second, even if the folder had added nothing.
  create->ListBox1->clear();
  StartWithBytes({"--create", folder});
  QCOMPARE(create->FsEntries(), QList<QByteArray>{file});
  QCOMPARE(create->browser().fsFolder(), folder);
  QVERIFY(dialogs_->shown.empty());
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT parts to be defined.
QTEST_MAIN(CommandLineEntriesTest)
#include "test_command_line_entries.moc"
