// What the mode tests share: the real main window over scripted dialogs, a
// pump that runs on every call (events posted by a test are handled inside a
// run), and a temporary folder for the test's files.
#pragma once

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/desk_builder.h"
#include "modes/create_rules.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/mainform.h"
#include "window/message_pump.h"

namespace zelvo::desk::testing {

class NoWeb : public WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// Writes `bytes` to `path`, making its folder first.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The bytes of each path, as the command line or a drop gives them.
inline QList<QByteArray> Bytes(const QStringList& paths) {
  QList<QByteArray> bytes;
  for (const QString& path : paths) bytes << QFile::encodeName(path);
  return bytes;
}

// Writes `bytes` to the file at the path `path` (bytes, so any name), in an existing folder.
inline void WriteFsFile(const QByteArray& path, const QByteArray& bytes) {
  FILE* raw = std::fopen(path.constData(), "wb");
  QVERIFY2(raw != nullptr, path.constData());
  QCOMPARE(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), raw),
           std::size_t(bytes.size()));
  QCOMPARE(std::fclose(raw), 0);
}

// A folder for the test's files whose own path trips none of the adding
// questions (they look at the whole path).
inline QString TestBase() {
  const QString build = qEnvironmentVariable("ZELVO_TEST_TMP");
  if (!build.isEmpty() && AsksVolumeQuestion(build + QStringLiteral("/x"))) return build;
  return QDir::tempPath();
}

// Root may write anywhere: for its lifetime a root test runs as the user
// "nobody" (real and effective user; the saved one stays root, so it can
// return), for whom a read-only folder is read-only.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (::geteuid() == 0) switched_ = ::setresuid(kNobody, kNobody, 0) == 0;
  }
  ~AsUnprivilegedUser() {
    if (switched_ && ::setresuid(0, 0, 0) != 0) qFatal("cannot return to root");
  }
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
};

// A base of the mode test classes: OpenWindow in init(), CloseWindow in cleanup().
class ModeTestWindow {
 protected:
  // Builds the window over a new temporary folder `<name>-XXXXXX`; false when
  // the folder could not be made. The runs report to `desktop_bus` when given.
  bool OpenWindow(const QString& name, DesktopBus* desktop_bus = nullptr) {
    start_dir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>(TestBase() + QLatin1Char('/') + name +
                                           QStringLiteral("-XXXXXX"));
    if (!dir_->isValid()) return false;
    dialogs_ = std::make_unique<ScriptedDialogs>();
    web_ = std::make_unique<NoWeb>();
    pump_ =
        std::make_unique<MessagePump>(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    form_ = BuildDesk(DeskServices{*dialogs_, *web_, *pump_, nullptr, desktop_bus}).window;
    return true;
  }
  // Closes the window and goes back to the folder the test started in.
  void CloseWindow() {
    form_.reset();
    QDir::setCurrent(start_dir_);
    dir_.reset();
    dialogs_.reset();
  }
  QString Path(const QString& relative) const { return dir_->filePath(relative); }

  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<NoWeb> web_;
  std::unique_ptr<MessagePump> pump_;
  std::unique_ptr<Tmainform> form_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString start_dir_;
};

}  // namespace zelvo::desk::testing
