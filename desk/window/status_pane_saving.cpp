#include "window/status_pane_saving.h"

#include <QFile>
#include <QMenu>
#include <memory>

#include "window/dialog_service.h"
#include "window/handler_guard.h"
#include "window/status_pane.h"
#include "zelvo/atomic_file.h"

namespace zelvo::desk {
namespace {

const FileDialogSettings kSaveLogDialog{
    .title = QStringLiteral("Save the log as"),
    .filter = QStringLiteral("Text Files (*.txt);;All Files (*)"),
    .initial_file = QString(),
    .default_suffix = QStringLiteral("txt"),
    .save = true,
    .must_exist = false,
};

}  // namespace

QMenu* StatusPaneMenu(StatusPane* pane, const QPoint& at, DialogService& dialogs) {
  QMenu* menu = pane->createStandardContextMenu(at);
  menu->addSeparator();
  QAction* save = menu->addAction(QStringLiteral("Save as..."));
  save->setObjectName(QStringLiteral("SaveAs"));
  QObject::connect(save, &QAction::triggered, pane, [pane, &dialogs] {
    RunHandler(dialogs, [pane, &dialogs] { SaveStatusPane(pane, dialogs); });
  });
  return menu;
}

void OfferStatusPaneSaving(StatusPane* pane, DialogService& dialogs) {
  pane->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(pane, &QWidget::customContextMenuRequested, pane,
                   [pane, &dialogs](const QPoint& at) {
                     const std::unique_ptr<QMenu> menu(StatusPaneMenu(pane, at, dialogs));
                     menu->exec(pane->viewport()->mapToGlobal(at));
                   });
}

void SaveStatusPane(const StatusPane* pane, DialogService& dialogs) {
  const std::optional<QString> chosen = dialogs.RunFileDialog(kSaveLogDialog);
  if (!chosen || chosen->isEmpty()) return;
  AtomicFileWriter file(QFile::encodeName(*chosen).toStdString());
  for (const QString& line : StatusLines(pane)) {
    file.Write((line + u'\n').toUtf8().toStdString());
  }
  file.Commit();
}

}  // namespace zelvo::desk
