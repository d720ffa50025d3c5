// The check-release mode: the controls of Check_All_Panel and their handlers.
// The user names an SFV file, and ChA_CheckNowClick checks every file it lists
// in the SFV file's folder while Gauge2 follows each file, Status2 logs every
// verdict and Status2b lists the bad and missing files. The start button is
// the run's Abort button while the run goes on.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <string>

#include "modes/check_release_rules.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"

namespace zelvo {
class WorkPool;
}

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
  QPlainTextEdit* Status2 = nullptr;
  QPlainTextEdit* Status2b = nullptr;

  // Event handlers.
  void ChA_SFV_SelectClick();
  void ChA_CheckNowClick();

  // For a check started from outside the panel (an SFV opened from the desktop):
  // shows this mode, sets the SFV path and runs ChA_CheckNowClick as a click on
  // the button does, errors shown in the error box. Returns when the run has ended.
  void StartCheck(const QString& sfv_path);

 private:
  void BuildControls();
  void SetTabOrder();
  void ConnectHandlers();
  // The click during a run: asks the run to stop after its current file.
  void RequestAbort();
  // From the counters' reset to "---". Throws FileError.
  void RunCheck(RunScope& run, const QString& sfv_path);
  // Checks the file an entry line names in `directory`, lists it in Status2b
  // when it is bad or missing, and returns its result line. Throws FileError.
  QString CheckEntry(const LineOutcome& entry, ListedNameResolver& names,
                     const std::string& directory, ReleaseCounts& counts, StatusPaneWriter& log,
                     StatusPaneWriter& listed, WorkPool& readers);

  Tmainform& form_;
  // The Abort click found the focus on the button it disables: the focus
  // comes back to it when the run has ended.
  bool focus_follows_run_ = false;
};

}  // namespace zelvo::desk
