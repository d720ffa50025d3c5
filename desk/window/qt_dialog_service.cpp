#include "window/qt_dialog_service.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>

#include "window/app_title.h"

namespace zelvo::desk {
namespace {

// QDialog::exec() always makes a dialog application-modal, so a free-standing
// box is shown modeless and waited for in a local event loop.
void RunFreeStanding(QMessageBox& box) {
  box.setWindowModality(Qt::NonModal);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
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
    RunFreeStanding(box);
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
