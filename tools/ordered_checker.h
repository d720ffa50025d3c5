// Checks the files SFV lines name, on one thread or several, and hands each
// result to a reporter in the order the lines were added, so that what is
// printed does not depend on how many files are read at once.
#pragma once

#include <fcntl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "entry_check.h"
#include "progress_line.h"
#include "zelvo/work_pool.h"

namespace zelvo {

struct CheckTask {
  std::string directory;  // where the line's name resolves
  LineOutcome entry;
  SharedNameResolver* names = nullptr;  // the run's lookup of listed names
  // Set when the task is to compute this file's CRC (for a new SFV line)
  // rather than to check the entry line.
  std::optional<std::string> crc_of = std::nullopt;
  // The open folder crc_of is relative to (kept open until the task is reported).
  int crc_of_folder = AT_FDCWD;
};

struct CheckOutcome {
  EntryResult result;
  std::uint32_t crc = 0;     // the CRC a crc_of task computed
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
  // `jobs` threads read the files, a large file on all of them at once. With
  // one job, or when no thread can be started, every task is checked on the
  // calling thread when it is added, between Begin and End. `progress` may be
  // null.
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
  void Work(Slot& slot, WorkPool& pool);

  int jobs_;
  CheckReporter& reporter_;
  ProgressLine* progress_;
  std::deque<std::unique_ptr<Slot>> window_;  // added, not yet reported; this thread only
  std::atomic<bool> stop_reading_{false};

  std::mutex mutex_;
  std::condition_variable work_done_;
  std::unique_ptr<WorkPool> pool_;  // last: its threads go before the slots they read
};

}  // namespace zelvo
