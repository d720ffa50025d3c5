// The create mode: the controls of SFV_Create_Panel and their handlers. The
// user collects files in ListBox1, names the SFV file and an optional banner
// file, and CreateSFVnowClick writes the SFV file while Gauge1 and Status1
// follow the work.
#pragma once

#include <optional>

#include "zelvo/digest.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QStringList>

#include "window/status_pane.h"

namespace zelvo {
class AtomicFileWriter;
class TextSink;
class SfvFileWriter;
}  // namespace zelvo

namespace zelvo::desk {

class FileBrowser;
class RunScope;
class Tmainform;

class CreateMode : public QObject {
  Q_OBJECT
 public:
  // Places the mode's controls on form.SFV_Create_Panel (Gauge1 is the form's).
  explicit CreateMode(Tmainform& form);

  // Controls, named as in the form layout.
  QLabel* SFVcreateHintImage = nullptr;
  QPushButton* SFV_FN_But1 = nullptr;
  QLineEdit* SFVname1 = nullptr;
  QPushButton* BannerButton = nullptr;
  QLineEdit* BannerName = nullptr;
  QCheckBox* AddFS_Chk = nullptr;
  QCheckBox* WINSFV_Chk = nullptr;
  QComboBox* DriveComboBox1 = nullptr;
  QListWidget* DirectoryListBox1 = nullptr;
  QListWidget* FileListBox1 = nullptr;
  QPushButton* AddAll1 = nullptr;
  QPushButton* ClearList1 = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  StatusPane* Status1 = nullptr;
  QPushButton* CreateSFVnow = nullptr;
  QPushButton* AbortButton1 = nullptr;

  FileBrowser& browser() { return *browser_; }
  // The file list: the entries of ListBox1, full paths in their sorted order,
  // as shown and as their bytes.
  QStringList Entries() const;
  QList<QByteArray> FsEntries() const;

  // For a start from outside the window (the file managers' "Create SFV
  // file"): shows this mode, presets the SFV name after the first folder and
  // adds every regular file of `paths` (a folder stands for its own files).
  // The volume question is asked once for all; nothing is written.
  void StartWithPaths(const QList<QByteArray>& paths);

  // Event handlers.
  void SFV_FN_But1Click();
  void SFVname1Exit();
  void BannerButtonClick();
  void BannerNameExit();
  void AddFS_ChkClick();
  void WINSFV_ChkClick();
  void FileListBox1DblClick();
  void AddAll1Click();
  void ListBox1DblClick();
  void ClearList1Click();
  void CreateSFVnowClick();
  void AbortButton1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the keyboard focus goes from the start button to Abort and back.
  bool focus_follows_run_ = false;
  // The SFV name StartWithPaths preset; leaving the edit keeps it as long as it is not edited.
  QString preset_name_;
  void BuildControls();
  void SetTabOrder();
  void ConnectHandlers();
  void AddStatus(const QString& text);
  // The questions of the adding steps for one file of the browser; true when it is to be added.
  bool MayAdd(const QByteArray& path);
  // The MP3 name-length question, when it applies; true when the file is to be added.
  bool Mp3LengthAccepted(const QString& path);
  // Adds the regular files of `paths` (a folder gives its own files but its SFV
  // files), the volume question asked once for them all.
  void AddPaths(const QList<QByteArray>& paths);
  // Puts `paths` into ListBox1 at their sorted places, as if added one by one in this order.
  void InsertEntries(const QList<QByteArray>& paths);
  // Why the SFV name cannot be used (it names a listed file or the banner);
  // empty when it can.
  QString SfvNameConflict(const QByteArray& sfv_path) const;
  // Copies the banner's lines behind "; " in bounded pieces, pumping between them.
  void WriteBanner(TextSink& sfv, const std::string& banner_path);
  // Listed files a run left out of the SFV file.
  struct LeftOut {
    int not_found = 0;
    int unfit_names = 0;  // names no SFV line can hold
  };
  // Steps "Creating" to the close of the file. Throws FileError.
  LeftOut WriteSfvFile(RunScope& run, const QByteArray& sfv_path);
  // The comment lines after the header: the banner, the size/date lines and
  // the ";" after them.
  void WriteSfvComments(SfvFileWriter& lines, const QByteArray& sfv_path);
  // Start shows Abort in its place while the files are read.
  void ShowAbortButton();
  // Reads each listed file and writes its entry line, until the last or an abort.
  // Writes one line per listed file: an SFV entry through `sfv_lines`, or,
  // for a digest list (`sfv_lines` null), the line sfvmake -a writes.
  LeftOut WriteEntries(RunScope& run, AtomicFileWriter& file, SfvFileWriter* sfv_lines,
                       std::optional<DigestAlgorithm> digest_list, const QByteArray& sfv_path);
  // The options that shape an SFV (banner, size/date lines, WIN-SFV) are
  // offered while the name asks for an SFV, and kept as they were otherwise.
  void OfferSfvOptions();

  Tmainform& form_;
  FileBrowser* browser_ = nullptr;
};

}  // namespace zelvo::desk
