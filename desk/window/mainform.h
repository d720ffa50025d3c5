// The main window: the intro view, the command strip, the three stacked mode
// panels, the window's dialogs and the start-up timer.
#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "window/dialog_service.h"
#include "window/gauge.h"
#include "window/glow.h"
#include "window/message_pump.h"
#include "zelvo/crc32.h"

namespace zelvo::desk {

class TForm2;
class WebOpener;
class TrayBackend;
class TFoolTrayIcon;

// What the window needs from outside; tests pass fakes.
struct DeskServices {
  DialogService& dialogs;
  WebOpener& web;
  MessagePump& pump;
  // The notification area; none: minimising leaves the window on the taskbar.
  TrayBackend* tray = nullptr;
};

// What the start-up handling works with; main() fills it, tests pass fakes.
struct StartUpSettings {
  QStringList arguments;    // the command line without the program's name
  QString start_directory;  // the folder the program started in
  // "/reg": writes the file-type keys and makes the association; throws on failure.
  std::function<void()> register_file_type;
  // Checks the whole release an SFV file lists in the check-release panel, to the end.
  std::function<void(const QString& sfv_path)> check_release;
};

class Tmainform : public QWidget {
  Q_OBJECT
 public:
  explicit Tmainform(DeskServices services, QWidget* parent = nullptr);
  ~Tmainform() override;

  // Frame controls, named as in the form layout.
  QWidget* IntroPanel = nullptr;
  QLabel* IntroImage = nullptr;
  QLabel* IntroImage2 = nullptr;
  QLabel* CorvaneBanner = nullptr;
  QWidget* SFV_Create_Panel = nullptr;
  QWidget* Check_All_Panel = nullptr;
  QWidget* Check_Single_Panel = nullptr;
  QWidget* CommandPanel = nullptr;
  QLabel* cmdLabel1 = nullptr;
  QLabel* cmdLabel2 = nullptr;
  QLabel* cmdLabel3 = nullptr;
  // The progress bars of the three modes (ProgressTarget 1, 2, 3), in their panels.
  Gauge* Gauge1 = nullptr;
  Gauge* Gauge2 = nullptr;
  Gauge* Gauge3 = nullptr;
  QTimer* StartUpTimer = nullptr;
  // The notification-area icon; minimising hides the window to it.
  TFoolTrayIcon* TrayIcon = nullptr;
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
  // The bar of a progress target (1..3), or null for any other target.
  Gauge* GaugeFor(ProgressTarget target) const;

  // Replaces the start-up settings; unset functions keep their defaults (the
  // registration of this program for the user; a check that only shows the
  // check-release panel).
  void SetStartUp(StartUpSettings settings);

  // Event handlers of the frame.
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
  void BuildTrayIcon();
  void NameControls();
  void ConnectHandlers();
  // The glow of `label` (steps of the hover rule) after whitening the two others.
  void Glow(QLabel* label, int label_index, QLabel* first_other, QLabel* second_other, int x,
            int y);
  bool HandleLabelEvent(QObject* watched, QEvent* event);
  bool IsGlowReset(QObject* watched, QEvent* event) const;

  DeskServices services_;
  FileCrcHooks crc_hooks_;
  StartUpSettings start_up_;
  bool closing_ = false;
};

}  // namespace zelvo::desk
