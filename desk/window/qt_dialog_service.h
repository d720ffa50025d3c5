// Message boxes and file dialogs on Qt. Owned boxes have the main window as
// parent and are application-modal; free-standing boxes have no parent and
// leave the main window usable while they are up.
#pragma once

#include <QPointer>
#include <QWidget>

#include "window/dialog_service.h"

namespace zelvo::desk {

class QtDialogService : public DialogService {
 public:
  explicit QtDialogService(QWidget* owner_window = nullptr) : owner_(owner_window) {}

  // The window that owns the owned boxes and the file dialogs.
  void SetOwnerWindow(QWidget* owner_window) { owner_ = owner_window; }

  void ShowInfoBox(const QString& caption, const QString& text, BoxOwner owner) override;
  bool AskYesNo(const QString& caption, const QString& text) override;
  void ShowErrorBox(const QString& text) override;
  std::optional<QString> RunFileDialog(const FileDialogSettings& settings) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace zelvo::desk
