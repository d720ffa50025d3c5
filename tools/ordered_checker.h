// Checks the files SFV lines name, on one thread or several, and hands each
// result to a reporter in the order the lines were added, so that what is
// printed does not depend on how many files are read at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entry_check.h"
#include "progress_line.h"

namespace zelvo {

struct CheckTask {
  std::string directory;  // where the line's name resolves
  LineOutcome entry;
  SharedNameResolver* names = nullptr;  // the run's lookup of listed names
};

struct CheckOutcome {
  EntryResult result;
  std::exception_ptr error;  // set when the file could not be read
};

// Prints results; its calls all come from the thread that adds the tasks.
class CheckReporter {
 public:
  virtual ~CheckReporter() = default;
  // The task is the next to be reported.
  virtual void Begin(const CheckTask& task) = 0;
  // Its outcome. May throw to end the run.
  virtual void End(const CheckTask& task, const CheckOutcome& outcome) = 0;
};

class OrderedChecker {
 public:
  // With one job every task is checked on the calling thread when it is
  // added, between Begin and End. `progress` may be null.
  OrderedChecker(int jobs, CheckReporter& reporter, ProgressLine* progress);
  // Stops reading files not yet reported and waits for the threads.
  ~OrderedChecker();
  OrderedChecker(const OrderedChecker&) = delete;
  OrderedChecker& operator=(const OrderedChecker&) = delete;

  // Queues a task; reports earlier ones while too many are waiting.
  void Add(CheckTask task);
  // Reports every task added.
  void Drain();

 private:
  struct Slot;
  class SlotWatcher;
  class ProgressWatcher;

  void CheckHere(CheckTask task);
  void ReportHead();
  void ShowHeadProgress(const Slot& head);
  void Work();

  const int jobs_;
  CheckReporter& reporter_;
  ProgressLine* progress_;
  std::deque<std::unique_ptr<Slot>> window_;  // added, not yet reported; this thread only
  std::atomic<bool> stop_reading_{false};

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Slot*> pending_;  // not yet taken by a thread; guarded by mutex_
  bool stopping_ = false;      // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace zelvo
