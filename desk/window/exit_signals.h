// SIGTERM, SIGINT and SIGHUP end sfvdesk as closing its main window does: a
// run going on ends at once (its temporary SFV removed, an older SFV left as
// it was) and the program exits. The signal handler only writes a byte to a
// pipe; the event loop reads it and closes the window there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

namespace zelvo::desk {

class ExitSignals : public QObject {
  Q_OBJECT
 public:
  // Handles the signals from now on, for `window`. One instance at a time.
  explicit ExitSignals(QWidget* window);
  // Gives the signals back their default handling.
  ~ExitSignals() override;
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

 private:
  void OnSignalByte();

  QPointer<QWidget> window_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvo::desk
