// A fixed set of worker threads that run queued tasks. One pool serves a whole
// run: the files checked at once and the ranges of a large file share it.
#pragma once

#include <pthread.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelvo {

class WorkPool {
 public:
  using Task = std::function<void()>;

  // kOnFirstTask: no thread starts before a task is queued, so a run that
  // never needs one stays single-threaded (and pays no locked operations for
  // being threaded).
  enum class Start { kNow, kOnFirstTask };

  // Starts up to `workers` threads, each with a small stack. When the system
  // refuses one (a process or memory limit), the pool keeps those that did
  // start, possibly none.
  explicit WorkPool(int workers, Start start = Start::kNow);
  // Drops the tasks no worker has taken and waits for the running ones.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The threads that were started (before a deferred start: those asked for).
  int workers() const { return workers_.load(std::memory_order_relaxed); }

  // Queues a task behind the others. Tasks must not throw. With no workers
  // the task runs at once on the calling thread.
  void Submit(Task task);
  // Queues a task in front of the others: for help with work already begun.
  void SubmitFirst(Task task);

 private:
  void Queue(Task task, bool first);
  void StartThreads();  // with mutex_ held
  void Work();
  static void* RunWorker(void* pool);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;  // guarded by mutex_
  bool stopping_ = false;   // guarded by mutex_
  int to_start_ = 0;        // threads not started yet; guarded by mutex_
  std::atomic<int> workers_{0};
  std::vector<pthread_t> threads_;  // guarded by mutex_ until started
};

// The number of CPUs this process may run on (its affinity mask), at least 1.
int UsableCpuCount();

}  // namespace zelvo
