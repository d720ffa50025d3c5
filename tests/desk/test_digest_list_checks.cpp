// Digest lists (SHA256SUMS, .md5, b2sum and xxhsum output) in both check
// modes, driven through their handlers: the check-release panes for a list
// made by sha256sum and for the forms Windows tools and an unnamed list
// write, every list left byte for byte as it was, and check-single's lookup
// by the last part of a listed name.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <string>

#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "modes/check_single_mode.h"
#include "window/fs_path.h"
#include "window/path_item.h"
#include "window/status_pane.h"
#include "zelvo/digest.h"

using zelvo::DigestAlgorithm;
using zelvo::desk::CheckReleaseMode;
using zelvo::desk::CheckSingleMode;
using zelvo::desk::StatusLines;
using zelvo::desk::testing::ModeTestWindow;
using zelvo::desk::testing::WriteFile;

namespace {

const QString kReady = QStringLiteral("Status: Ready...");
const QString kNotEvery = QStringLiteral("Not every file could be checked!");

// The release every case checks, relative to the test folder.
const std::pair<const char*, QByteArray> kRelease[] = {
    {"rel/good.bin", "123456789"},
    {"rel/bad.bin", "damaged"},
    {"rel/my song.mp3", "123456789"},
    {"rel/sub/name.bin", "abc"},
};

QString Hex(DigestAlgorithm algorithm, const QByteArray& bytes) {
  return QString::fromStdString(zelvo::DigestOf(algorithm, bytes.toStdString()));
}

QByteArray HexBytes(DigestAlgorithm algorithm, const QByteArray& bytes) {
  return Hex(algorithm, bytes).toLatin1();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString Good(const QString& name, const char* algorithm, const QString& hex) {
  return name + QStringLiteral(" ... local %1 = %2 ... match  -> file is GOOD").arg(algorithm, hex);
}

QString Bad(const QString& name, const char* algorithm, const QString& hex) {
  return name + QStringLiteral(" ... local %1 = %2 ... failed -> file is BAD").arg(algorithm, hex);
}

// The whole of Status2 after a complete run of the list `list_name`.
QStringList RunLines(const QString& list_name, const QStringList& results,
                     const QStringList& summary) {
  return QStringList{
             QStringLiteral("Processing checksum file ") + list_name + QStringLiteral("..."),
             QString()} +
         results + QStringList{QStringLiteral(" ")} + summary + QStringList{QString(), kReady};
}

}  // namespace

class DigestListChecksTest : public QObject, private ModeTestWindow {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void releaseListMadeBySha256sum();
  void releaseListForms_data();
  void releaseListForms();
  void singleFilesAgainstList_data();
  void singleFilesAgainstList();

 private:
  // Writes the list and checks it with the check-release mode.
  void CheckRelease(const QString& list_name, const QByteArray& list);
  QStringList Log() const { return StatusLines(release_->Status2); }
  QStringList Listed() const { return StatusLines(release_->Status2b); }

  CheckReleaseMode* release_ = nullptr;
  CheckSingleMode* single_ = nullptr;
};

void DigestListChecksTest::init() {
  QVERIFY(OpenWindow(QStringLiteral("digests")));
  release_ = form_->findChild<CheckReleaseMode*>();
  single_ = form_->findChild<CheckSingleMode*>();
  QVERIFY(release_ != nullptr && single_ != nullptr);
  for (const auto& [path, bytes] : kRelease) WriteFile(Path(path), bytes);
}

void DigestListChecksTest::cleanup() {
  CloseWindow();
}

void DigestListChecksTest::CheckRelease(const QString& list_name, const QByteArray& list) {
  WriteFile(Path("rel/" + list_name), list);
  form_->cmdLabel2Click();
  release_->ChA_SFV_FN_Edit->setText(Path("rel/" + list_name));
  release_->ChA_CheckNow->click();  // through the handler guard, as a click runs it
}

// good, bad (changed after the list was made), missing (removed since), a
// name with a blank, one with a line feed, and a line whose algorithm is not
// supported.
void DigestListChecksTest::releaseListMadeBySha256sum() {
  const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
  if (sha256sum.isEmpty()) QSKIP("sha256sum is not installed");
  WriteFile(Path("rel/gone.bin"), "soon gone");
  WriteFile(Path("rel/new\nline"), "abc");  // listed with coreutils' escapes
  QProcess make;
  make.setWorkingDirectory(Path("rel"));
  make.start(sha256sum, {"good.bin", "bad.bin", "gone.bin", "my song.mp3", "new\nline"});
  QVERIFY(make.waitForFinished(30000));
  QCOMPARE(make.exitCode(), 0);
  const QByteArray list = make.readAllStandardOutput() +
                          "BLAKE2s-256 (extra.bin) = " + HexBytes(DigestAlgorithm::kSha256, "") +
                          "\n";
  WriteFile(Path("rel/bad.bin"), "damaged, changed");
  QVERIFY(QFile::remove(Path("rel/gone.bin")));

  CheckRelease(QStringLiteral("SHA256SUMS"), list);

  QVERIFY(dialogs_->shown.empty());
  const auto sha = [](const QByteArray& bytes) { return Hex(DigestAlgorithm::kSha256, bytes); };
  QCOMPARE(Log(), RunLines("SHA256SUMS",
                           {Good("good.bin", "SHA256", sha("123456789")),
                            Bad("bad.bin", "SHA256", sha("damaged, changed")),
                            "gone.bin ... local SHA256 = 00000000 ... not found ->   MiSSiNG",
                            Good("my song.mp3", "SHA256", sha("123456789")),
                            Good("new\\nline", "SHA256", sha("abc")),  // one line in the pane
                            "extra.bin ... BLAKE2s-256 is not supported -> not checked"},
                           {"[ 6 files processed ] - [ 3 good ] - [ 1 bad ] - [ 1 missing ] - "
                            "[ 1 not checked ]",
                            kNotEvery}));
  QCOMPARE(Listed(), (QStringList{"BAD    : bad.bin (filesize 16)", "MISSING: gone.bin", "---"}));
  QCOMPARE(ReadAll(Path("rel/SHA256SUMS")), list);  // its LF line ends are never repaired
  QVERIFY(!QFileInfo::exists(Path("rel/SHA256SUMS.tmp")));
  QCOMPARE(form_->Gauge2->progress(), 100);
}

void DigestListChecksTest::releaseListForms_data() {
  QTest::addColumn<QString>("list_name");
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<QStringList>("results");  // Status2, one line per entry
  QTest::addColumn<QStringList>("listed");   // Status2b before "---"
  QTest::addColumn<QString>("summary");

  using A = DigestAlgorithm;
  const QByteArray md5_good = HexBytes(A::kMd5, "123456789");
  const QByteArray xxh128_good = HexBytes(A::kXxh128, "123456789");
  const QByteArray sha_good = HexBytes(A::kSha256, "123456789");

  // 32 digits, no tag and no telling name: MD5 and XXH128 are both computed
  // until one matches, then that one alone.
  QTest::newRow("unnamed list of MD5 lines")
      << "list"
      << QByteArray(md5_good + "  good.bin\n" + HexBytes(A::kMd5, "other") + "  bad.bin\n" +
                    HexBytes(A::kMd5, "abc") + "  sub/name.bin\n")
      << QStringList{Good("good.bin", "MD5", md5_good),
                     Bad("bad.bin", "MD5", Hex(A::kMd5, "damaged")),
                     Good("sub/name.bin", "MD5", Hex(A::kMd5, "abc"))}
      << QStringList{"BAD    : bad.bin (filesize 7)"}
      << "[ 3 files processed ] - [ 2 good ] - [ 1 bad ] - [ 0 missing ]";
  QTest::newRow("unnamed list of XXH128 lines")
      << "list"
      << QByteArray(xxh128_good + "  good.bin\n" + HexBytes(A::kMd5, "abc") + "  sub/name.bin\n")
      << QStringList{Good("good.bin", "XXH128", xxh128_good),
                     Bad("sub/name.bin", "XXH128", Hex(A::kXxh128, "abc"))}
      << QStringList{"BAD    : sub/name.bin (filesize 3)"}
      << "[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]";
  // Made on Windows: a byte-order mark, CR LF, " *", upper-case digits,
  // names in another letter case and with "\" between folders.
  QTest::newRow("Windows .md5") << "rel.md5"
                                << QByteArray(
                                       "\xEF\xBB\xBF" + md5_good.toUpper() + " *GOOD.BIN\r\n" +
                                       HexBytes(A::kMd5, "abc").toUpper() + " *sub\\NAME.BIN\r\n")
                                << QStringList{Good("GOOD.BIN", "MD5", md5_good),
                                               Good("sub\\NAME.BIN", "MD5", Hex(A::kMd5, "abc"))}
                                << QStringList{}
                                << "[ 2 files processed ] - [ 2 good ] - [ 0 bad ] - [ 0 missing ]";
  // UTF-16 with a byte-order mark, tagged lines, a name longer than 12 characters.
  const QString tagged = QStringLiteral("SHA256 (my song.mp3) = ") + QString::fromLatin1(sha_good) +
                         QStringLiteral("\r\nSHA256 (bad.bin) = ") + QString::fromLatin1(sha_good) +
                         QStringLiteral("\r\n");
  QTest::newRow("UTF-16 tagged .sha256")
      << "rel.sha256"
      << QByteArray("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char*>(tagged.utf16()), tagged.size() * 2)
      << QStringList{Good("my song.mp3", "SHA256", sha_good),
                     Bad("bad.bin", "SHA256", Hex(A::kSha256, "damaged"))}
      << QStringList{"BAD    : bad.bin (filesize 7)"}
      << "[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]";
  // The forms of rhash, xxhsum, hashdeep and shasum, through the same readers.
  const QByteArray crc_good = "cbf43926";
  QTest::newRow("rhash --bsd --crc32")
      << "list"
      << QByteArray("CRC32 (good.bin) = " + crc_good + "\nCRC32 (bad.bin) = " + crc_good + "\n")
      << QStringList{Good("good.bin", "CRC32", crc_good), Bad("bad.bin", "CRC32", "dcc8afeb")}
      << QStringList{"BAD    : bad.bin (filesize 7)"}
      << "[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]";
  QTest::newRow("rhash --simple --crc32")
      << "list" << QByteArray(crc_good + "  good.bin\n")
      << QStringList{Good("good.bin", "CRC32", crc_good)} << QStringList{}
      << "[ 1 files processed ] - [ 1 good ] - [ 0 bad ] - [ 0 missing ]";
  // Good only when every column matches: bad.bin's MD5 is right, its SHA-256 is not.
  QTest::newRow("rhash --md5 --sha256")
      << "list"
      << QByteArray("good.bin  " + md5_good + "  " + sha_good + "\nbad.bin  " +
                    HexBytes(A::kMd5, "damaged") + "  " + sha_good + "\n")
      << QStringList{Good("good.bin", "MD5", md5_good),
                     Bad("bad.bin", "MD5", Hex(A::kMd5, "damaged"))}
      << QStringList{"BAD    : bad.bin (filesize 7)"}
      << "[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]";
  QTest::newRow("hashdeep")
      << "list"
      << QByteArray("%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## comment\n9," + md5_good +
                    "," + sha_good + ",good.bin\n8," + md5_good + "," + sha_good + ",my song.mp3\n")
      << QStringList{Good("good.bin", "MD5", md5_good), Bad("my song.mp3", "MD5", md5_good)}
      << QStringList{"BAD    : my song.mp3 (filesize 9)"}
      << "[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]";
}

void DigestListChecksTest::releaseListForms() {
  QFETCH(QString, list_name);
  QFETCH(QByteArray, list);
  QFETCH(QStringList, results);
  QFETCH(QStringList, listed);
  QFETCH(QString, summary);

  CheckRelease(list_name, list);

  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(Log(), RunLines(list_name, results, {summary}));
  QCOMPARE(Listed(), listed + QStringList{"---"});
  QCOMPARE(ReadAll(Path("rel/" + list_name)), list);  // never rewritten
}

void DigestListChecksTest::singleFilesAgainstList_data() {
  QTest::addColumn<QString>("list_name");
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<QStringList>("targets");  // in rel/
  QTest::addColumn<QStringList>("pane");     // Status3 after the run

  using A = DigestAlgorithm;
  const QByteArray sha_good = HexBytes(A::kSha256, "123456789");
  // A line names a target when the last part of its name, after "/" or "\",
  // is the target's name in any letter case.
  QTest::newRow("SHA256SUMS")
      << "SHA256SUMS"
      << QByteArray(sha_good + " *good.bin\n" + sha_good + "  bad.bin\n" +
                    HexBytes(A::kSha256, "abc") + "  SUB\\NAME.BIN\n" +
                    "BLAKE2s-256 (blake.bin) = " + sha_good + "\n" + sha_good + "  gone.bin\n" +
                    sha_good + "  xother.bin\n")
      << QStringList{"good.bin", "bad.bin", "sub/name.bin", "blake.bin", "gone.bin", "other.bin"}
      << QStringList{"GOOD      : good.bin",
                     "BAD       : bad.bin",
                     "GOOD      : name.bin",
                     "NOT CHECKED: blake.bin (BLAKE2s-256 is not supported)",
                     "BAD       : gone.bin",
                     "NOT LISTED: other.bin",
                     "",
                     "[ 6 files tested ] - [ 2 good ] - [ 3 bad/not listed ] - [ 1 not checked ]",
                     kNotEvery};
  // The target is read once for both algorithms 32 digits may be; the first
  // line that names it decides.
  QTest::newRow("unnamed list of XXH128 lines")
      << "list"
      << QByteArray(HexBytes(A::kXxh128, "123456789") + "  good.bin\n" +
                    HexBytes(A::kXxh128, "123456789") + "  my song.mp3\n" +
                    HexBytes(A::kXxh128, "abc") + "  my song.mp3\n")
      << QStringList{"good.bin", "my song.mp3"}
      << QStringList{"GOOD      : good.bin", "GOOD      : my song.mp3", "",
                     "[ 2 files tested ] - [ 2 good ] - [ 0 bad/not listed ]"};
}

void DigestListChecksTest::singleFilesAgainstList() {
  QFETCH(QString, list_name);
  QFETCH(QByteArray, list);
  QFETCH(QStringList, targets);
  QFETCH(QStringList, pane);

  WriteFile(Path("rel/blake.bin"), "123456789");
  WriteFile(Path("rel/gone.bin"), "123456789");
  WriteFile(Path("rel/other.bin"), "123456789");
  WriteFile(Path("rel/" + list_name), list);
  form_->cmdLabel3Click();
  for (const QString& target : targets) {
    single_->ListBox2->addItem(zelvo::desk::MakePathItem(
        Path("rel/" + target), zelvo::desk::FsPath(Path("rel/" + target))));
  }
  QVERIFY(QFile::remove(Path("rel/gone.bin")));  // gone since it was added
  single_->SingleSFVName->setText(Path("rel/" + list_name));
  single_->SingleCheckNow->click();

  QVERIFY(dialogs_->shown.empty());
  QCOMPARE(StatusLines(single_->Status3), pane);
  QCOMPARE(ReadAll(Path("rel/" + list_name)), list);  // never rewritten
}

QTEST_MAIN(DigestListChecksTest)
#include "test_digest_list_checks.moc"
