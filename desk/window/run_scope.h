// One run of a mode, from its start to its end: the window's operation lock,
// the run's progress beyond the window, the pane writers the pump flushes
// before it handles events, the threads that help read large files, and what
// the mode puts back on its panel. However the run ends (its end, an abort,
// an error, the window closing), leaving the scope ends all of it.
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "window/operation_lock.h"
#include "window/status_writer.h"
#include "zelvo/work_pool.h"

namespace zelvo::desk {

class Tmainform;

class RunScope {
 public:
  // Takes the window's lock for a run of `owner`, starts the run's progress
  // and hooks a writer for each of `panes` into the pump. When another run
  // holds the lock, nothing of it happens and began() is false.
  RunScope(Tmainform& form, const QObject* owner,
           std::initializer_list<QPlainTextEdit*> panes = {});
  // Stops the readers, unhooks and flushes the writers, ends the progress
  // (with the summary set, if any), runs the end action and releases the
  // lock, in this order.
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  bool began() const { return run_ != nullptr; }

  // The writer of the pane given `index`th to the constructor.
  StatusPaneWriter& pane(std::size_t index) { return *writers_.at(index); }
  // The readers of the run's files in `folder`, made on the first call.
  WorkPool& Readers(const std::string& folder);
  // What a notification says when the run has ended; a run that an error
  // ends has none.
  void SetSummary(const QString& summary) { summary_ = summary; }
  // Runs once the progress has ended (buttons back in place, the focus).
  void SetEndAction(std::function<void()> action) { end_action_ = std::move(action); }

 private:
  Tmainform& form_;
  std::unique_ptr<OperationLock::Run> run_;
  std::vector<std::unique_ptr<StatusPaneWriter>> writers_;
  std::unique_ptr<WorkPool> readers_;
  QString summary_;
  std::function<void()> end_action_;
};

}  // namespace zelvo::desk
