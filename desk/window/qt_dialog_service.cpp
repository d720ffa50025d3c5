#include "window/qt_dialog_service.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

#include "window/app_title.h"

namespace zelvo::desk {
namespace {

// QDialog::exec() always makes a dialog application-modal, so a free-standing
// box is shown modeless and waited for in a local event loop. It is transient
// for the main window (not its child, so the window stays usable): the window
// manager keeps it above the window, which a box raised at start-up would
// otherwise open behind.
void RunFreeStanding(QMessageBox& box, QWidget* main_window) {
  box.setWindowModality(Qt::NonModal);
  if (main_window != nullptr && main_window->isVisible()) {
    box.winId();  // makes the box's native window, to hang it on the main window's
    box.windowHandle()->setTransientParent(main_window->windowHandle());
  }
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
  box.raise();
  box.activateWindow();
  loop.exec(QEventLoop::DialogExec);
}

int RunOwned(QDialog& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog.exec();
}

}  // namespace

void QtDialogService::ShowInfoBox(const QString& caption, const QString& text, BoxOwner owner) {
  if (owner == BoxOwner::Owned) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner_);
    RunOwned(box);
  } else {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, nullptr);
    RunFreeStanding(box, owner_);
  }
}

bool QtDialogService::AskYesNo(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner_);
  box.setDefaultButton(QMessageBox::No);
  return RunOwned(box) == QMessageBox::Yes;
}

void QtDialogService::ShowErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, owner_);
  RunOwned(box);
}

std::optional<QString> QtDialogService::RunFileDialog(const FileDialogSettings& settings) {
  QFileDialog dialog(owner_, settings.title);
  dialog.setNameFilters(settings.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
  if (settings.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(settings.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setDefaultSuffix(settings.default_suffix);
  if (!settings.initial_file.isEmpty()) dialog.selectFile(settings.initial_file);
  if (RunOwned(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace zelvo::desk
