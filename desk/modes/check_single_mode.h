// The single-file check: the controls of Check_Single_Panel and their
// handlers. The user picks an SFV file, collects targets in ListBox2 from the
// browser, and SingleCheckNowClick reports for each target whether the SFV
// lists it with its CRC-32 (GOOD), with another CRC (BAD) or not at all.
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <string>

#include "modes/check_single_rules.h"
#include "window/status_pane.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"

namespace zelvo::desk {

class FileBrowser;
class RunScope;
class Tmainform;

class CheckSingleMode : public QObject {
  Q_OBJECT
 public:
  // Places the mode's controls on form.Check_Single_Panel (Gauge3 is the form's).
  explicit CheckSingleMode(Tmainform& form);

  // Controls, named as in the form layout.
  QLabel* Image2 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* SingleSFVFileSelect = nullptr;
  QLineEdit* SingleSFVName = nullptr;
  QComboBox* DriveComboBox2 = nullptr;
  QListWidget* DirectoryListBox2 = nullptr;
  QListWidget* FileListBox2 = nullptr;
  QListWidget* ListBox2 = nullptr;
  StatusPane* Status3 = nullptr;
  QPushButton* SingleAddAll = nullptr;
  QPushButton* SingleClearList = nullptr;
  QPushButton* SingleCheckNow = nullptr;

  FileBrowser& browser() { return *browser_; }
  // The target list: the entries of ListBox2, full paths in the order they were
  // added, as shown and as the bytes of their names.
  QStringList Targets() const;
  QList<QByteArray> FsTargets() const;

  // For a start from outside the window (the file managers' "Check against
  // SFV file"): shows this mode with the regular files of `paths` as targets.
  // When exactly one of them is a checksum list (by its name or its content:
  // IsChecksumListFile), it is the list and no target; with none, when the targets' folder holds
  // exactly one SFV file, that one. Either way the check runs at once; otherwise (several SFV files
  // given, none or several in the folder) the SFV files given are no targets and the mode waits for
  // the user to choose one.
  void StartWithTargets(const QList<QByteArray>& paths);

  // Event handlers.
  void SingleSFVFileSelectClick();
  void FileListBox2DblClick();
  void SingleAddAllClick();
  void ListBox2DblClick();
  void SingleClearListClick();
  void SingleCheckNowClick();

 private:
  void BuildControls();
  void SetTabOrder();
  void ConnectHandlers();
  // Adds the regular files of `paths` to ListBox2 as they are; returns them.
  QList<QByteArray> AddTargets(const QList<QByteArray>& paths);
  // The adding step for one file of the browser (its question, then the list).
  void AddTarget(const QByteArray& path);
  // Steps 3 to 7 of a run: every target checked against the SFV (or digest
  // list) at `sfv_path`. Throws FileError; what Status3 shows by then stays.
  void CheckTargets(RunScope& run, const QByteArray& sfv_path, const QList<QByteArray>& targets);

  Tmainform& form_;
  FileBrowser* browser_ = nullptr;
};

}  // namespace zelvo::desk
