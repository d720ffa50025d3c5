#include "window/operation_lock.h"

namespace zelvo::desk {

OperationLock::Run::~Run() {
  if (lock_) lock_->Release();
}

OperationLock::OperationLock(QObject* parent) : QObject(parent) {}

void OperationLock::Guard(QWidget* control, const QObject* owner, During during) {
  guarded_.push_back({control, owner, during});
}

std::unique_ptr<OperationLock::Run> OperationLock::TryBegin(const QObject* owner) {
  if (busy() || owner == nullptr) return nullptr;
  running_owner_ = owner;
  for (const Guarded& g : guarded_) {
    // A control its owner disabled itself stays as it is.
    if (!g.control || g.control->testAttribute(Qt::WA_ForceDisabled)) continue;
    const bool own = g.owner == owner;
    const bool applies = g.during == During::AnyRun || (g.during == During::OwnRun && own) ||
                         (g.during == During::OtherRuns && !own);
    if (!applies) continue;
    g.control->setEnabled(false);
    disabled_.push_back(g.control);
  }
  emit busyChanged(true);
  return std::unique_ptr<Run>(new Run(*this));
}

void OperationLock::Release() {
  for (const QPointer<QWidget>& control : disabled_) {
    if (control) control->setEnabled(true);
  }
  disabled_.clear();
  running_owner_ = nullptr;
  emit busyChanged(false);
}

}  // namespace zelvo::desk
