// The viewer dialog: shows a file given on the command line, from which the
// user starts a check of the whole release or leaves the program.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "window/viewer_memo.h"

namespace zelvo::desk {

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Controls, named as in the form layout.
  ViewerMemo* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // 1 when the viewer was closed with "Perform SFV Check", else 0.
  int ViewerCheckRequested = 0;

  // Caption and text for the file about to be shown.
  void ShowFile(const QString& caption, const QString& text);

  // "Perform SFV Check": asks for the check and closes the viewer.
  void Button1Click();
  // "Exit": asks for no check, closes the viewer and asks the program to end.
  void Button2Click();

 signals:
  // The program is to end once control is back in its event loop.
  void terminateRequested();

 protected:
  // Neither button is a cancel button: Escape does not close the viewer.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zelvo::desk
