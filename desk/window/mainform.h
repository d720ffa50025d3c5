// The main window: the intro view, the command strip, the three stacked mode
// panels, the window's dialogs and the start-up timer.
#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "window/dialog_service.h"
#include "window/gauge.h"
#include "window/glow.h"
#include "window/message_pump.h"
#include "window/operation_lock.h"
#include "window/run_progress.h"
#include "window/trigger_label.h"
#include "zelvo/crc32.h"

namespace zelvo::desk {

class TForm2;

// What the window needs from outside; the composition root passes the real
// services, tests fakes.
struct WindowServices {
  DialogService& dialogs;
  MessagePump& pump;
  // Opens the product's web page (the banner's click).
  std::function<void(const QUrl&)> open_web_page;
  // Where the runs report beyond the window (the launcher, notifications); none: nowhere.
  std::shared_ptr<RunProgressSink> run_reports = nullptr;
};

// What the start-up handling works with; the composition root sets the two
// entries, main() the command line, tests fakes.
struct StartUpSettings {
  // The command line without the program's name, and the folder the program
  // started in, as their bytes.
  QList<QByteArray> arguments;
  QByteArray start_directory;
  // "/reg": writes the file-type keys and makes the association; throws on
  // failure. Returns lines to add to the confirmation box.
  std::function<QStringList()> register_file_type;
  // "/unreg": removes what "/reg" made for the user; throws on failure.
  std::function<void()> unregister_file_type;
  // Checks the whole release an SFV file lists in the check-release panel, to the end.
  std::function<void(const QByteArray& sfv_path)> check_release;
  // --create: the create mode with the files the paths give.
  std::function<void(const QList<QByteArray>& paths)> create_from;
  // --check-files: the check-single mode with the files as targets.
  std::function<void(const QList<QByteArray>& paths)> check_files;
};

class Tmainform : public QWidget {
  Q_OBJECT
 public:
  explicit Tmainform(WindowServices services, QWidget* parent = nullptr);
  ~Tmainform() override;

  // Frame controls, named as in the form layout.
  QWidget* IntroPanel = nullptr;
  QLabel* IntroImage = nullptr;
  QLabel* IntroImage2 = nullptr;
  TriggerLabel* CorvaneBanner = nullptr;
  QWidget* SFV_Create_Panel = nullptr;
  QWidget* Check_All_Panel = nullptr;
  QWidget* Check_Single_Panel = nullptr;
  QWidget* CommandPanel = nullptr;
  TriggerLabel* cmdLabel1 = nullptr;
  TriggerLabel* cmdLabel2 = nullptr;
  TriggerLabel* cmdLabel3 = nullptr;
  // The progress bars of the three modes (ProgressTarget kCreateBar, kCheckReleaseBar,
  // kCheckSingleBar), in their panels.
  Gauge* Gauge1 = nullptr;
  Gauge* Gauge2 = nullptr;
  Gauge* Gauge3 = nullptr;
  QTimer* StartUpTimer = nullptr;
  // The viewer dialog, created hidden with the window.
  TForm2* Form2 = nullptr;

  // The window's file dialogs.
  static const FileDialogSettings SaveDialog1;
  static const FileDialogSettings OpenDialog1;
  static const FileDialogSettings OpenDialog2;
  static const FileDialogSettings OpenDialog3;

  // The one abort flag of the program (0 = go on, 1 = abort requested).
  int AbortRequested = 0;

  DialogService& dialogs() { return services_.dialogs; }
  MessagePump& pump() { return services_.pump; }
  // PumpMessages: throttled event processing. Once the window has been closed
  // it throws ProgramClosing, so a run going on ends at once.
  void PumpMessages();
  // True once the window has been closed (by the user, or by an exit signal).
  bool closing() const { return closing_; }
  // The hooks FileCrc32 gets in this program: progress on Gauge1..3 by target, pumping.
  const FileCrcHooks& crc_hooks() const { return crc_hooks_; }
  // The progress of the run going on beyond the window; the bars' percent
  // reaches it through crc_hooks().
  RunProgress& run_progress() { return run_progress_; }
  // The lock every mode of this window shares: one long operation at a time.
  OperationLock& operation_lock() { return *operation_lock_; }
  // True while the intro view shows: no mode panel is shown.
  bool ShowsIntro() const;
  // The bar of a bar target, or null for any other target.
  Gauge* GaugeFor(ProgressTarget target) const;

  // Replaces the start-up settings; unset functions keep the ones set before.
  void SetStartUp(StartUpSettings settings);
  // What a click on the notification-area icon runs: brings the window back.
  void SetTrayRestore(std::function<void()> restore) { tray_restore_ = std::move(restore); }

  // Event handlers of the frame. A mode switch puts the keyboard focus on the
  // first control of the mode's tab order (the mode already shown keeps it).
  void cmdLabel1Click();
  void cmdLabel2Click();
  void cmdLabel3Click();
  void cmdLabel1MouseMove(int x, int y);
  void cmdLabel2MouseMove(int x, int y);
  void cmdLabel3MouseMove(int x, int y);
  void ResetCommandGlow();
  void CorvaneBannerClick();
  void StartUpTimerTimer();
  void TrayIconClick();

  // Makes mouse moves over `control` (and its viewport, for scroll areas) call
  // ResetCommandGlow; the modes call it for the controls of the reset table.
  void InstallGlowReset(QWidget* control);
  // Runs a handler so that errors escaping it reach the error box; every slot,
  // timer and event handler of the window goes through it.
  void Guarded(const std::function<void()>& handler);

  // The text colour of a command label as 0x00BBGGRR.
  static unsigned TextColorOf(const QLabel* label);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindow();
  void BuildIntroPanel();
  void BuildCommandPanel();
  void NameControls();
  void DescribeControls();
  // Shows `panel` above the other two (hidden first), and gives the focus to its first control.
  void ShowMode(QWidget* panel, QWidget* first_hidden, QWidget* second_hidden);
  void ConnectHandlers();
  // The glow of `label` (steps of the hover rule) after whitening the two others.
  void Glow(QLabel* label, int label_index, QLabel* first_other, QLabel* second_other, int x,
            int y);
  bool HandleLabelEvent(QObject* watched, QEvent* event);
  bool IsGlowReset(QObject* watched, QEvent* event) const;

  WindowServices services_;
  RunProgress run_progress_;
  OperationLock* operation_lock_;
  FileCrcHooks crc_hooks_;
  StartUpSettings start_up_;
  std::function<void()> tray_restore_;
  bool closing_ = false;
};

}  // namespace zelvo::desk
