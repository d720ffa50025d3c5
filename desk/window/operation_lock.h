// One long operation at a time: a run (creating an SFV, checking a release,
// checking single files) holds the window's lock; while it is held the start
// buttons and the lists a run reads are disabled, so nothing can begin a second
// run inside the first one's message pumps.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace zelvo::desk {

class OperationLock : public QObject {
  Q_OBJECT
 public:
  // Which runs take a control out of use.
  enum class During {
    AnyRun,     // a start button that is not also its own mode's abort button
    OwnRun,     // a list the owner's run reads, and the controls that change it
    OtherRuns,  // a start button that doubles as its own run's abort button
  };

  // The held lock; releasing it (destruction) gives the controls back.
  class Run {
   public:
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    friend class OperationLock;
    explicit Run(OperationLock& lock) : lock_(&lock) {}
    QPointer<OperationLock> lock_;
  };

  explicit OperationLock(QObject* parent = nullptr);

  // `control` belongs to the mode `owner` and is disabled during the runs named.
  void Guard(QWidget* control, const QObject* owner, During during);

  // Takes the lock for a run of `owner`; nothing when a run is already going.
  [[nodiscard]] std::unique_ptr<Run> TryBegin(const QObject* owner);

  bool busy() const { return running_owner_ != nullptr; }
  const QObject* running_owner() const { return running_owner_; }

 signals:
  void busyChanged(bool busy);

 private:
  struct Guarded {
    QPointer<QWidget> control;
    const QObject* owner;
    During during;
  };

  void Release();

  std::vector<Guarded> guarded_;
  std::vector<QPointer<QWidget>> disabled_;  // disabled by the current run, enabled after it
  const QObject* running_owner_ = nullptr;
};

}  // namespace zelvo::desk
