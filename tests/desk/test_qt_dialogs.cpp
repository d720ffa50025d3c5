// The Qt message boxes and file dialogs behind the dialog seam: owned boxes
// block the program's windows, free-standing ones leave the main window usable.
// Each box is found and answered from a timer while it runs.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/desk_builder.h"
#include "platform/web_opener.h"
#include "window/fonts.h"
#include "window/mainform.h"
#include "window/qt_dialog_service.h"

using namespace zelvo::desk;

// Lets fileDialogs_data() put whole settings objects into a test column, which stores them in a
// QVariant.
Q_DECLARE_METATYPE(zelvo::desk::FileDialogSettings)

namespace {

// Satisfies the web service that BuildDesk asks for, without starting a browser during the tests.
class NoWeb : public WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// Waits (inside the dialog's own event loop) for a visible top-level dialog of
// the given type and hands it to `act`, once.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
  // Call this before the blocking dialog call. The timer cannot fire until an event loop runs, and
  // the next one to run is the dialog's own, so `act` works while the caller is still waiting for
  // its answer.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<Dialog*>(window);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      // Stopped before `act` runs, because `act` may start another event loop (a refused file name
      // does) and the timer would then hand over the same dialog again. Deletion is deferred since
      // this code runs inside the timer's own signal.
      poll->stop();
      poll->deleteLater();
      act(dialog);
      return;
    }
  });
  // An interval of 0 fires on each pass of the event loop, so the dialog is picked up soon after
  // it becomes visible, without a fixed delay.
  poll->start(0);
}

// A copy of the box's properties, taken while it is up. The tests compare after the dialog call
// has returned, when the box itself may be gone; `seen` tells a real snapshot from these defaults.
struct SeenBox {
  bool seen = false;
  QWidget* parent = nullptr;
  QWindow* transient_parent = nullptr;  // the window the window manager keeps it above
  Qt::WindowModality modality = Qt::NonModal;
  bool blocks_main_window = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

SeenBox Inspect(QMessageBox* box) {
  SeenBox seen;
  seen.seen = true;
  seen.parent = box->parentWidget();
  // A widget has no window handle until its native window exists, hence the null check.
  seen.transient_parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
  seen.modality = box->windowModality();
  // Asks the application, not the box: with any modal window up, the main window gets no input. A
  // non-modal box leaves this null.
  seen.blocks_main_window = QGuiApplication::modalWindow() != nullptr;
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  seen.buttons = box->standardButtons();
  // defaultButton() is null when no default was set, and default_button then stays NoButton.
  if (QPushButton* button = box->defaultButton()) {
    seen.default_button = box->standardButton(button);
  }
  return seen;
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, ahead of the first init(), so the fonts are registered before any form is built.
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void ownedInfoBox();
  void freeStandingInfoBox();
  void ownedBoxBlocksTheMainWindow_data();
  void ownedBoxBlocksTheMainWindow();
  void askYesNo_data();
  void askYesNo();
  void errorBox();
  void fileDialogs_data();
  void fileDialogs();

 private:
  // A click on the "Check Whole Release" command as the window system delivers it.
  void ClickCheckReleaseThroughWindowSystem();

  std::unique_ptr<QtDialogService> dialogs_;
  std::unique_ptr<NoWeb> web_;
  std::unique_ptr<MessagePump> pump_;
  std::unique_ptr<Tmainform> form_;
};

void QtDialogsTest::init() {
  // The services come first because BuildDesk takes them by reference. The dialog service learns
  // its owner window afterwards, since the form does not exist until BuildDesk returns.
  dialogs_ = std::make_unique<QtDialogService>();
  web_ = std::make_unique<NoWeb>();
  pump_ = std::make_unique<MessagePump>();
  form_ = BuildDesk(DeskServices{*dialogs_, *web_, *pump_}).window;
  dialogs_->SetOwnerWindow(form_.get());
  form_->show();
  // Clicks are sent to the native window, so it has to be on screen before a test starts. A
  // failure here keeps the test function from running.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void QtDialogsTest::cleanup() {
  // Reverse order of init(): the form was built on references to the other three, so it goes
  // before them.
  form_.reset();
  pump_.reset();
  web_.reset();
  dialogs_.reset();
}

void QtDialogsTest::ClickCheckReleaseThroughWindowSystem() {
  // The click is addressed to the window, so the middle of the label is converted to window
  // coordinates.
  const QPoint at = form_->cmdLabel2->mapTo(form_.get(), form_->cmdLabel2->rect().center());
  // Sent to the QWindow and not to the label widget: a click simulated on a widget is delivered
  // straight to it, even under a modal dialog. On this path Qt applies its modal blocking, which
  // is what the callers test.
  QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void QtDialogsTest::ownedInfoBox() {
  SeenBox seen;
  // Captures by reference are fine here because ShowInfoBox returns only after the box is
  // answered, while `seen` is still in scope.
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = Inspect(box);
    box->button(QMessageBox::Ok)->click();
  });
  dialogs_->ShowInfoBox("Problem", "The file you specified as banner was not found.",
                        BoxOwner::Owned);
  QVERIFY(seen.seen);
  QCOMPARE(seen.parent, form_.get());
  // Application modal, so all other windows of the program are blocked and not just the owner.
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QVERIFY(seen.blocks_main_window);
  QCOMPARE(seen.caption, QStringLiteral("Problem"));
  QCOMPARE(seen.text, QStringLiteral("The file you specified as banner was not found."));
  QCOMPARE(seen.icon, QMessageBox::NoIcon);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// While a free-standing box is up, the user can still work the main window.
void QtDialogsTest::freeStandingInfoBox() {
  SeenBox seen;
  bool switched_while_up = false;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = Inspect(box);
    // Clicked while the box is still open. The panel becoming visible proves that the main window
    // received the click and acted on it.
    ClickCheckReleaseThroughWindowSystem();
    switched_while_up = form_->Check_All_Panel->isVisible();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs_->ShowInfoBox("Small hint :)", "You need to select a SFV file first!",
                        BoxOwner::FreeStanding);
  QVERIFY(seen.seen);
  // No widget parent, yet a transient parent: the two are separate links. The first would make it
  // an owned box, the second only tells the window manager how to stack it.
  QCOMPARE(seen.parent, nullptr);
  // Kept above the main window (a box raised at start-up opens behind it otherwise).
  QCOMPARE(seen.transient_parent, form_->windowHandle());
  QCOMPARE(seen.modality, Qt::NonModal);
  QVERIFY(!seen.blocks_main_window);
  QCOMPARE(seen.caption, QStringLiteral("Small hint :)"));
  QCOMPARE(seen.text, QStringLiteral("You need to select a SFV file first!"));
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(switched_while_up);
}

void QtDialogsTest::ownedBoxBlocksTheMainWindow_data() {
  // The rows differ in which service call opens the box; the click and the checks are shared.
  QTest::addColumn<int>("kind");  // 0 owned info box, 1 question, 2 error box
  QTest::newRow("owned info box") << 0;
  QTest::newRow("question") << 1;
  QTest::newRow("error box") << 2;
}

void QtDialogsTest::ownedBoxBlocksTheMainWindow() {
  QFETCH(int, kind);
  // Starts as true, the failing value, so the test cannot pass if no box ever appears and the
  // callback never runs.
  bool switched_while_up = true;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    ClickCheckReleaseThroughWindowSystem();
    switched_while_up = form_->Check_All_Panel->isVisible();
    // Which button is pressed does not matter here, any of them ends the box. The answer to the
    // question is ignored.
    box->buttons().front()->click();
  });
  // Exactly one of the three calls runs per row, and it blocks until the callback has closed the
  // box.
  if (kind == 0) dialogs_->ShowInfoBox("Progress information", "Done", BoxOwner::Owned);
  if (kind == 1) dialogs_->AskYesNo("a.mp3", "Sure?");
  if (kind == 2) dialogs_->ShowErrorBox("I/O error 5.");
  QVERIFY(!switched_while_up);
  // Once it is gone, the window takes clicks again.
  ClickCheckReleaseThroughWindowSystem();
  // The same click that had no effect under the box must now work. This also shows that the
  // earlier one failed because of the box and not because it missed the label.
  QVERIFY(form_->Check_All_Panel->isVisible());
}

void QtDialogsTest::askYesNo_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("yes");

  QTest::newRow("Yes") << "yes" << true;
  QTest::newRow("No") << "no" << false;
  // Enter presses the default button, which is No, so a hasty key press does not confirm anything.
  QTest::newRow("Enter takes the default No") << "enter" << false;
  // There is no Cancel button. Qt then takes the single button with the No role as the escape
  // button, so Escape ends in false.
  QTest::newRow("Escape") << "escape" << false;
}

void QtDialogsTest::askYesNo() {
  QFETCH(QString, answer);
  QFETCH(bool, yes);
  SeenBox seen;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = Inspect(box);
    if (answer == "yes") box->button(QMessageBox::Yes)->click();
    if (answer == "no") box->button(QMessageBox::No)->click();
    // The keys go to the box itself and not to a button, so that its own handling of default and
    // escape button decides the answer.
    if (answer == "enter") QTest::keyClick(box, Qt::Key_Return);
    if (answer == "escape") QTest::keyClick(box, Qt::Key_Escape);
  });
  const bool result = dialogs_->AskYesNo("WIN-SFV compatibility?", "Are you sure?");
  QCOMPARE(result, yes);
  QVERIFY(seen.seen);
  QCOMPARE(seen.parent, form_.get());
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QCOMPARE(seen.caption, QStringLiteral("WIN-SFV compatibility?"));
  QCOMPARE(seen.text, QStringLiteral("Are you sure?"));
  QCOMPARE(seen.icon, QMessageBox::Question);
  // Checked together with the default button: exactly these two choices, with No preselected.
  QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(seen.default_button, QMessageBox::No);
}

void QtDialogsTest::errorBox() {
  SeenBox seen;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    seen = Inspect(box);
    box->button(QMessageBox::Ok)->click();
  });
  dialogs_->ShowErrorBox("I/O error 13: Permission denied: cd1.r00.");
  QVERIFY(seen.seen);
  QCOMPARE(seen.parent, form_.get());
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  // ShowErrorBox takes just the text, so the caption has to come from the service.
  QCOMPARE(seen.caption, QStringLiteral("Zelvo v1.2"));
  QCOMPARE(seen.text, QStringLiteral("I/O error 13: Permission denied: cd1.r00."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void QtDialogsTest::fileDialogs_data() {
  // `typed` and `chosen` are separate because the dialog may change the name or refuse it.
  // "release" comes back as "release.sfv", while "missing.nfo" gives nothing.
  QTest::addColumn<FileDialogSettings>("settings");
  QTest::addColumn<QString>("typed");   // empty: Cancel
  QTest::addColumn<QString>("chosen");  // relative to the folder; empty: nothing chosen
  QTest::addColumn<int>("fileMode");

  // Plain ints, as the column is declared int; the test casts the dialog's mode to int before
  // comparing.
  const int any = QFileDialog::AnyFile;
  const int existing = QFileDialog::ExistingFile;
  // No suffix is typed: the dialog's default suffix is appended, and the result is the folder's
  // path plus "release.sfv".
  QTest::newRow("save: new name gets .sfv") << Tmainform::SaveDialog1 << "release"
                                            << "release.sfv" << any;
  // The file is there already, created by the test. An overwrite question would open a second box
  // that nothing answers in this row.
  QTest::newRow("save: existing file, no question") << Tmainform::SaveDialog1 << "old.sfv"
                                                    << "old.sfv" << any;
  QTest::newRow("save: cancel") << Tmainform::SaveDialog1 << ""
                                << "" << any;
  // The banner must exist: Open on a missing name leaves the dialog up, then Cancel.
  QTest::newRow("banner: a file that does not exist") << Tmainform::OpenDialog1 << "missing.nfo"
                                                      << "" << existing;
  QTest::newRow("banner: existing text file") << Tmainform::OpenDialog1 << "notes.txt"
                                              << "notes.txt" << existing;
  QTest::newRow("check release: existing SFV") << Tmainform::OpenDialog2 << "old.sfv"
                                               << "old.sfv" << existing;
  QTest::newRow("check release: cancel") << Tmainform::OpenDialog2 << ""
                                         << "" << existing;
  QTest::newRow("check single: existing SFV") << Tmainform::OpenDialog3 << "old.sfv"
                                              << "old.sfv" << existing;
}

void QtDialogsTest::fileDialogs() {
  QFETCH(FileDialogSettings, settings);
  QFETCH(QString, typed);
  QFETCH(QString, chosen);
  QFETCH(int, fileMode);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Creates the two files that the rows call existing, both empty. "release" and "missing.nfo" are
  // deliberately not among them.
  for (const char* name : {"old.sfv", "notes.txt"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }

  // Starting values such as NonModal and confirms_overwrite = true differ from what the checks
  // want, so a property that was never read does not pass for a correct one.
  struct {
    bool seen = false;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    QStringList filters;
    QString initial;
    QString suffix;
    QFileDialog::AcceptMode accept_mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode file_mode = QFileDialog::AnyFile;
    bool confirms_overwrite = true;
  } seen;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    seen.seen = true;
    seen.parent = dialog->parentWidget();
    seen.modality = dialog->windowModality();
    seen.title = dialog->windowTitle();
    seen.filters = dialog->nameFilters();
    // Read before the test selects a name of its own, otherwise the proposed file name would be
    // lost. value(0) yields an empty string if nothing is proposed.
    seen.initial = dialog->selectedFiles().value(0);
    seen.suffix = dialog->defaultSuffix();
    seen.accept_mode = dialog->acceptMode();
    seen.file_mode = dialog->fileMode();
    seen.confirms_overwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    if (typed.isEmpty()) {
      dialog->reject();
      return;
    }
    // The folder is set first, so that the bare name in `typed` is looked up in the temporary
    // folder.
    dialog->setDirectory(dir.path());
    dialog->selectFile(typed);
    // A refused name brings up the dialog's own warning: the user closes it, then cancels.
    if (dialog->fileMode() == QFileDialog::ExistingFile &&
        !QFileInfo::exists(dir.filePath(typed))) {
      // Must be armed before accept() below: the refusal shows its warning from inside accept(),
      // which does not return until the warning is closed.
      WhenShown<QMessageBox>([dialog](QMessageBox* warning) {
        warning->done(QMessageBox::Ok);
        // Cancelling is posted and not done at once, because accept() is still on the call stack
        // below the warning. With `dialog` as context, the call is dropped if the dialog is gone
        // by then.
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
      });
    }
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the cast still
    // reaches the file dialog's version with its checks for suffix and existence.
    static_cast<QDialog*>(dialog)->accept();  // as the Open or Save button does
  });
  const std::optional<QString> result = dialogs_->RunFileDialog(settings);

  QVERIFY(seen.seen);
  QCOMPARE(seen.parent, form_.get());
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QCOMPARE(seen.title, settings.title);
  // The settings hold the filters as one string joined with ";;", which the dialog splits into a
  // list.
  QCOMPARE(seen.filters, settings.filter.split(";;"));
  QCOMPARE(seen.suffix, settings.default_suffix);
  QCOMPARE(seen.accept_mode, settings.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  QCOMPARE(int(seen.file_mode), fileMode);
  if (settings.save) QVERIFY(!seen.confirms_overwrite);
  // selectedFiles() gives full paths, while the settings hold the proposed name, so just the end
  // is compared.
  if (!settings.initial_file.isEmpty()) QVERIFY(seen.initial.endsWith(settings.initial_file));
  if (chosen.isEmpty()) {
    QVERIFY(!result.has_value());
  } else {
    QVERIFY(result.has_value());
    // The service returns the full path, not the bare name typed.
    QCOMPARE(*result, dir.filePath(chosen));
  }
}

QTEST_MAIN(QtDialogsTest)
#include "test_qt_dialogs.moc"
