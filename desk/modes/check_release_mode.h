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
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/line_reader.h"

namespace zelvo {
class WorkPool;
}

namespace zelvo::desk {

class RunProgress;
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
  // What the reading of one list file shares between its lines.
  struct ListChecking {
    StatusPaneWriter& log;
    StatusPaneWriter& listed;
    ReleaseCounts& counts;
    const std::string& directory;  // where listed names are looked for
    double list_size = 0;          // bytes, 0 when not known
    std::uint64_t line_start = 0;
    ListedNameResolver names{};  // each folder listed at most once per run
    // Kept from one line to the next: after an Abort it stays in place.
    QString result_line{};
    // A line was read, the list used up to `bytes_consumed`: the run's progress.
    void LineRead(RunProgress& progress, std::uint64_t bytes_consumed);
  };

  // From the counters' reset to "---". Throws FileError.
  void RunCheck(RunScope& run, const QByteArray& sfv_path);
  // The entry lines of an SFV, or of a digest list (never rewritten), each
  // checked and shown in turn. Throw FileError.
  void CheckSfvLines(RunScope& run, ByteSource& source, ListChecking& checking);
  void CheckDigestLines(ByteSource& source, const ChecksumListFormat& format,
                        ListChecking& checking);
  // The result line in place of the "Processing" line.
  void ShowResult(ListChecking& checking);
  // Checks the file an entry line names in `directory`, lists it in Status2b
  // when it is bad or missing, and returns its result line. Throws FileError.
  QString CheckEntry(const LineOutcome& entry, ListedNameResolver& names,
                     const std::string& directory, ReleaseCounts& counts, StatusPaneWriter& log,
                     StatusPaneWriter& listed, WorkPool& readers);
  // The same for a digest list's line: its file read once for every digest
  // the line may be in (`judge` keeps the list's choice), or a line whose
  // algorithm is not supported counted as not checked. Throws FileError.
  QString CheckDigestEntry(const DigestLine& line, DigestListJudge& judge, ListChecking& checking);

  Tmainform& form_;
  // The Abort click found the focus on the button it disables: the focus
  // comes back to it when the run has ended.
  bool focus_follows_run_ = false;
};

}  // namespace zelvo::desk
