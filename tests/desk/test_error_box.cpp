// Errors that escape a handler end that handler and show the owned error box
// (application title, stop icon, full-stop rule); the program goes on. Also
// for handlers that run inside a message pump, and for any other event
// delivery (the application object's backstop).
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "app/desk_builder.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/desk_application.h"
#include "window/fonts.h"
#include "window/handler_guard.h"
#include "window/mainform.h"
#include "zelvo/file_error.h"

using namespace zelvo::desk;
using zelvo::desk::testing::ShownBox;

namespace {

class NoWeb : public WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// An object whose event handling throws, as a careless handler would.
class ThrowingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Handler failed");
    return QObject::event(event);
  }
};

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void fullStopRule_data();
  void fullStopRule();
  void throwingHandlerShowsErrorBox_data();
  void throwingHandlerShowsErrorBox();
  void handlerWithoutErrorShowsNothing();
  void throwInsideAPumpEndsOnlyTheInnerHandler();
  void throwFromEventDeliveryReachesTheBackstop();
  void programGoesOnAfterAnError();

 private:
  std::unique_ptr<testing::ScriptedDialogs> dialogs_;
  std::unique_ptr<NoWeb> web_;
  std::unique_ptr<MessagePump> pump_;
  std::unique_ptr<Tmainform> form_;
};

void ErrorBoxTest::init() {
  dialogs_ = std::make_unique<testing::ScriptedDialogs>();
  web_ = std::make_unique<NoWeb>();
  pump_ = std::make_unique<MessagePump>(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  form_ = BuildDesk(DeskServices{*dialogs_, *web_, *pump_}).window;
  static_cast<DeskApplication*>(qApp)->SetErrorBoxes(dialogs_.get());
}

void ErrorBoxTest::cleanup() {
  static_cast<DeskApplication*>(qApp)->SetErrorBoxes(nullptr);
  form_.reset();
  pump_.reset();
  web_.reset();
  dialogs_.reset();
}

void ErrorBoxTest::fullStopRule_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");

  QTest::newRow("letter") << "File not found"
                          << "File not found.";
  QTest::newRow("digit") << "I/O error 5"
                         << "I/O error 5.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("slash sorts after the full stop") << "/tmp/"
                                                   << "/tmp/.";
  QTest::newRow("hyphen sorts before it") << "a -"
                                          << "a -";
  QTest::newRow("exclamation mark") << "Failed!"
                                    << "Failed!";
  QTest::newRow("closing parenthesis") << "(code 13)"
                                       << "(code 13)";
  QTest::newRow("trailing blank") << "Text "
                                  << "Text ";
  QTest::newRow("colon") << "Path:"
                         << "Path:.";
  QTest::newRow("non-ASCII letter")
      << QString::fromUtf8("Datei fehlt: \xc3\xa4") << QString::fromUtf8("Datei fehlt: \xc3\xa4.");
  QTest::newRow("empty") << ""
                         << "";
}

void ErrorBoxTest::fullStopRule() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QCOMPARE(WithFullStop(text), shown);
}

void ErrorBoxTest::throwingHandlerShowsErrorBox_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("text");

  QTest::newRow("runtime error") << 0 << "Registry key could not be created.";
  QTest::newRow("file error") << 1 << "I/O error 13: Permission denied: cd1.r00.";
  QTest::newRow("not a standard exception") << 2 << "Unknown error.";
}

void ErrorBoxTest::throwingHandlerShowsErrorBox() {
  QFETCH(int, kind);
  QFETCH(QString, text);
  bool before = false;
  bool after = false;
  form_->Guarded([&] {
    before = true;
    if (kind == 0) throw std::runtime_error("Registry key could not be created");
    if (kind == 1) throw zelvo::FileError(13, "cd1.r00");
    if (kind == 2) throw 42;
    after = true;
  });
  // What the handler did stays done; it ends where the error escaped.
  QVERIFY(before);
  QVERIFY(!after);
  QCOMPARE(dialogs_->shown.size(), size_t{1});
  const ShownBox& box = dialogs_->shown.front();
  QCOMPARE(box.kind, ShownBox::Error);
  QCOMPARE(box.caption, QStringLiteral("Zelvo v1.2"));
  QCOMPARE(box.owner, BoxOwner::Owned);
  QCOMPARE(box.text, text);
}

void ErrorBoxTest::handlerWithoutErrorShowsNothing() {
  bool ran = false;
  RunHandler(*dialogs_, [&] { ran = true; });
  QVERIFY(ran);
  QVERIFY(dialogs_->shown.empty());
}

// A long handler pumps; a handler that runs inside the pump fails. The inner
// one ends with the box, the outer one goes on to its end.
void ErrorBoxTest::throwInsideAPumpEndsOnlyTheInnerHandler() {
  bool inner_ran = false;
  int outer_steps = 0;
  QTimer::singleShot(0, form_.get(), [&] {
    form_->Guarded([&] {
      inner_ran = true;
      throw std::runtime_error("Cannot open banner.nfo");
    });
  });
  form_->Guarded([&] {
    for (; outer_steps < 50; ++outer_steps) {
      form_->PumpMessages();
      if (inner_ran && !dialogs_->shown.empty()) break;
    }
    outer_steps = -1;  // reached the end
  });
  QVERIFY(inner_ran);
  QCOMPARE(outer_steps, -1);
  QCOMPARE(dialogs_->CountOf(ShownBox::Error), 1);
  QCOMPARE(dialogs_->shown.front().text, QStringLiteral("Cannot open banner.nfo."));
}

void ErrorBoxTest::throwFromEventDeliveryReachesTheBackstop() {
  ThrowingObject thrower;
  bool outer_finished = false;
  form_->Guarded([&] {
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    form_->PumpMessages();
    outer_finished = true;
  });
  QVERIFY(outer_finished);
  QCOMPARE(dialogs_->CountOf(ShownBox::Error), 1);
  QCOMPARE(dialogs_->shown.front().text, QStringLiteral("Handler failed."));
}

void ErrorBoxTest::programGoesOnAfterAnError() {
  form_->Guarded([] { throw std::runtime_error("first"); });
  form_->cmdLabel2Click();
  QVERIFY(form_->Check_All_Panel->isVisibleTo(form_.get()));
  form_->Guarded([] { throw std::runtime_error("second"); });
  QCOMPARE(dialogs_->CountOf(ShownBox::Error), 2);
  QCOMPARE(dialogs_->shown.back().text, QStringLiteral("second."));
}

int main(int argc, char** argv) {
  DeskApplication app(argc, argv);
  ErrorBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_error_box.moc"
