// The check-release mode: the controls of Check_All_Panel and their handlers.
// The user names an SFV file or a digest list (SHA256SUMS, .md5, ...), and
// ChA_CheckNowClick checks every file it lists in the list's folder while
// Gauge2 follows each file, Status2 logs every verdict and Status2b lists the
// bad and missing files. The start button is the run's Abort button while the
// run goes on.
#pragma once

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <string>

#include "modes/check_release_rules.h"
#include "window/status_pane.h"
#include "zelvo/sfv_tree.h"

namespace zelvo::desk {

class RunScope;
class StatusPaneWriter;
class Tmainform;

class CheckReleaseMode : public QObject {
  Q_OBJECT
 public:
  // Places the mode's controls on form.Check_All_Panel (Gauge2 is the form's).
  explicit CheckReleaseMode(Tmainform& form);

  // Controls, named as in the form layout.
  QLabel* Image1 = nullptr;
  QPushButton* ChA_SFV_Select = nullptr;
  QLineEdit* ChA_SFV_FN_Edit = nullptr;
  QPushButton* ChA_CheckNow = nullptr;
  StatusPane* Status2 = nullptr;
  StatusPane* Status2b = nullptr;

  // Event handlers.
  void ChA_SFV_SelectClick();
  void ChA_CheckNowClick();

  // For a check started from outside the panel (an SFV opened from the desktop):
  // shows this mode, sets the SFV path (its bytes kept beside the field's text)
  // and runs ChA_CheckNowClick as a click on the button does, errors shown in
  // the error box. Returns when the run has ended.
  void StartCheck(const QByteArray& sfv_path);

 private:
  void BuildControls();
  void SetTabOrder();
  void ConnectHandlers();
  // The click during a run: asks the run to stop after its current file.
  void RequestAbort();
  // From the counters' reset to "---". Throws FileError.
  void RunCheck(RunScope& run, const QByteArray& sfv_path);
  // The entries of `list`, an SFV or a digest list (never rewritten), each
  // checked and shown in turn, until its end or an Abort. `list_size`: its
  // bytes, 0 when not known; `opened`: the list opened already (taken over),
  // or -1. Throws FileError.
  void CheckEntries(const SfvToCheck& list, StatusPaneWriter& log, StatusPaneWriter& listed,
                    ReleaseCounts& counts, double list_size, int opened = -1);

  Tmainform& form_;
  // The Abort click found the focus on the button it disables: the focus
  // comes back to it when the run has ended.
  bool focus_follows_run_ = false;
};

}  // namespace zelvo::desk
