// Every message box and file dialog of the program goes through this seam, so
// widget tests can answer boxes and pick files without a person.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zelvo::desk {

enum class BoxOwner {
  Owned,         // parent window, application-modal: the program takes no other input
  FreeStanding,  // no owner: the main window stays usable while the box is up
};

// The settings of one of the window's file dialogs.
struct FileDialogSettings {
  QString title;
  QString filter;  // Qt filter form, e.g. "SFV Files (*.sfv);;All Files (*)"
  QString initial_file;
  QString default_suffix;  // without the dot; empty for none
  bool save = false;       // save dialog (asks nothing when the file exists) or open dialog
  bool must_exist = true;  // open dialogs only: whether a typed name must name an existing file
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // Modal box with one OK button; returns when OK is pressed.
  virtual void ShowInfoBox(const QString& caption, const QString& text, BoxOwner owner) = 0;
  // Owned modal box, question icon, Yes and No, No the default. True for Yes.
  virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
  // Owned box with the application title as caption and a stop icon. `text` is shown
  // as given (the caller applies the full-stop rule).
  virtual void ShowErrorBox(const QString& text) = 0;
  // The chosen full path, or nothing when the user cancels.
  virtual std::optional<QString> RunFileDialog(const FileDialogSettings& settings) = 0;
};

}  // namespace zelvo::desk
