// The check-release pane and signed lists: the signature line after the
// list's heading, the BAD line in the summary, and a signed list never
// rewritten. Keys from signing_keys.h; the user's GnuPG home is a stand-in
// ($GNUPGHOME), the keys the desktop takes.
#include <QFile>
#include <QtTest>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "mode_test_window.h"
#include "modes/check_release_mode.h"
#include "signing_keys.h"
#include "window/status_pane.h"

using zelvo::desk::CheckReleaseMode;
using zelvo::desk::StatusLines;
using zelvo::desk::testing::ModeTestWindow;
using zelvo::desk::testing::WriteFile;

namespace {

// A file that can't be opened yields an empty array, so a list that vanished would still differ
// from the non-empty bytes the tests compare it with.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The hash is the SHA-256 of the four bytes "abc\n", which init() writes to a.iso, so the two must
// change together.
const QByteArray kList =
    "edeaaff3f1774ad2888673770c6d64097e391bc362d7d6fb34982ddf0efd18cb  a.iso\n";

}  // namespace

// The keys are made once for all tests, while each test gets its own window and its own a.iso.
class SignedListsTest : public QObject, private ModeTestWindow {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void signatureLineAfterTheHeading_data();
  void signatureLineAfterTheHeading();
  void signedSfvIsNeverRepaired();

 private:
  QStringList Log() const { return StatusLines(release_->Status2); }
  // Takes a name relative to rel/. The tests read Log() straight after this returns, so they rely
  // on the check being finished when click() returns.
  void Check(const QString& list_name) {
    form_->cmdLabel2Click();
    release_->ChA_SFV_FN_Edit->setText(Path("rel/" + list_name));
    release_->ChA_CheckNow->click();
  }
  std::string File(const QString& relative) const { return Path(relative).toStdString(); }
  QString Good() const {
    return QStringLiteral("Signature: good, by Alice <alice@example.org> (%1), validity unknown")
        .arg(QString::fromStdString(keys_->fingerprint("alice")));
  }

  std::unique_ptr<zelvo::testing::SigningKeys> keys_;
  // Not owned: a child of form_, looked up again for each new window.
  CheckReleaseMode* release_ = nullptr;
};

void SignedListsTest::initTestCase() {
  keys_ = std::make_unique<zelvo::testing::SigningKeys>();
  // The log goes out first because a failing QVERIFY returns from the function at once.
  if (!keys_->ok()) std::cerr << keys_->log();
  QVERIFY(keys_->ok());
  qputenv("GNUPGHOME", QByteArray::fromStdString(keys_->user_home()));
}

void SignedListsTest::cleanupTestCase() {
  // Unset before the keys go, so the variable doesn't outlive the object that supplied its path.
  qunsetenv("GNUPGHOME");
  keys_.reset();
}

void SignedListsTest::init() {
  QVERIFY(OpenWindow(QStringLiteral("signed")));
  release_ = form_->findChild<CheckReleaseMode*>();
  QVERIFY(release_ != nullptr);
  WriteFile(Path("rel/a.iso"), "abc\n");
}

void SignedListsTest::cleanup() {
  CloseWindow();
}

void SignedListsTest::signatureLineAfterTheHeading_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("changed_after_signing");
  QTest::newRow("detached, good") << "--detach-sign" << false;
  QTest::newRow("clear-signed, good") << "--clearsign" << false;
  QTest::newRow("detached, changed since") << "--detach-sign" << true;
}

void SignedListsTest::signatureLineAfterTheHeading() {
  QFETCH(QString, how);
  QFETCH(bool, changed_after_signing);
  const bool clear = how == QStringLiteral("--clearsign");
  WriteFile(Path("rel/plain"), kList);
  // A clear-signed output is itself the list to check; a detached one goes beside it as
  // SHA256SUMS.gpg, and the list is written separately below.
  QVERIFY(keys_->Sign("alice", {how.toStdString()}, File("rel/plain"),
                      File(clear ? "rel/SHA256SUMS" : "rel/SHA256SUMS.gpg")));
  // The extra newline changes the signed bytes but no entry, so the third row expects a BAD
  // signature together with a.iso still GOOD and "0 bad".
  if (!clear) WriteFile(Path("rel/SHA256SUMS"), kList + (changed_after_signing ? "\n" : ""));
  const QByteArray before = ReadAll(Path("rel/SHA256SUMS"));

  Check(QStringLiteral("SHA256SUMS"));

  const QString fingerprint = QString::fromStdString(keys_->fingerprint("alice"));
  const QString signature =
      changed_after_signing
          ? QStringLiteral("Signature: BAD! (bad signature by Alice <alice@example.org> (%1))")
                .arg(fingerprint)
          : Good();
  // One file is counted in every row, so the signature text inside a clear-signed list must not
  // count as an entry.
  QStringList expected{
      QStringLiteral("Processing checksum file SHA256SUMS..."),
      signature,
      QString(),
      QStringLiteral("a.iso ... local SHA256 = "
                     "edeaaff3f1774ad2888673770c6d64097e391bc362d7d6fb34982ddf0efd1"
                     "8cb ... match  -> file is GOOD"),
      QStringLiteral(" "),
      QStringLiteral("[ 1 files processed ] - [ 1 good ] - [ 0 bad ] - [ 0 missing ]")};
  // Comes after the counts and before the closing blank line, and only for a bad signature.
  if (changed_after_signing) expected << QStringLiteral("The checksum file's signature is BAD!");
  expected << QString() << QStringLiteral("Status: Ready...");
  QCOMPARE(Log(), expected);
  QCOMPARE(ReadAll(Path("rel/SHA256SUMS")), before);
}

// An SFV with LF line ends would be repaired to CR LF; with a detached
// signature beside it, its bytes are what was signed.
void SignedListsTest::signedSfvIsNeverRepaired() {
  // Ends in a bare LF on purpose: with CR LF there would be nothing to repair and the test would
  // prove nothing.
  const QByteArray sfv = "a.iso 4788814E\n";
  WriteFile(Path("rel/r.sfv"), sfv);
  QVERIFY(
      keys_->Sign("alice", {"--armor", "--detach-sign"}, File("rel/r.sfv"), File("rel/r.sfv.asc")));
  Check(QStringLiteral("r.sfv"));
  // Index 1 is the line after the heading. value() gives an empty string when the log is shorter,
  // so the comparison fails instead of reading out of range.
  QCOMPARE(Log().value(1), Good());
  QCOMPARE(ReadAll(Path("rel/r.sfv")), sfv);
}

QTEST_MAIN(SignedListsTest)
#include "test_signed_lists.moc"
