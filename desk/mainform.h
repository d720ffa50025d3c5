// The main window: the intro view, the command strip, the three stacked mode
// panels, the window's dialogs and the start-up timer.
#pragma once

#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "dialog_service.h"
#include "gauge.h"
#include "message_pump.h"
#include "zelvo/crc32.h"

namespace zelvo::desk {

class WebOpener;

// What the window needs from outside; tests pass fakes.
struct DeskServices {
  DialogService& dialogs;
  WebOpener& web;
  MessagePump& pump;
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

  // The window's file dialogs.
  static const FileDialogSpec SaveDialog1;
  static const FileDialogSpec OpenDialog1;
  static const FileDialogSpec OpenDialog2;
  static const FileDialogSpec OpenDialog3;

  // The one abort flag of the program (0 = go on, 1 = abort requested).
  int AbortRequested = 0;

  DialogService& dialogs() { return services_.dialogs; }
  MessagePump& pump() { return services_.pump; }
  // PumpMessages: throttled event processing.
  void PumpMessages() { services_.pump.Pump(); }
  // The hooks FileCrc32 gets in this program: progress on Gauge1..3 by target, pumping.
  const FileCrcHooks& crc_hooks() const { return crc_hooks_; }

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

  // Makes mouse moves over `control` (and its viewport, for scroll areas) call
  // ResetCommandGlow; the modes call it for the controls of the reset table.
  void InstallGlowReset(QWidget* control);
  // Connects a handler so that errors escaping it reach the error box.
  void Guarded(const std::function<void()>& handler);

 private:
  DeskServices services_;
  FileCrcHooks crc_hooks_;
};

// The glow colour (0x00BBGGRR) for a mouse at x, y over a command label of the
// given size; `label_index` is 1, 2 or 3 (they differ in their aspect factor).
unsigned GlowColor(int label_index, int x, int y, int width, int height);

}  // namespace zelvo::desk
