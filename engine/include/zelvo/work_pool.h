// A fixed set of worker threads that run queued tasks. One pool serves a whole
// run: the files checked at once and the ranges of a large file share it.
#pragma once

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

  // Starts up to `workers` threads. When the system refuses one (a process or
  // memory limit), the pool keeps those that did start, possibly none.
  explicit WorkPool(int workers);
  // Drops the tasks no worker has taken and waits for the running ones.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The threads that were started.
  int workers() const { return static_cast<int>(threads_.size()); }

  // Queues a task behind the others. Tasks must not throw. With no workers
  // the task runs at once on the calling thread.
  void Submit(Task task);
  // Queues a task in front of the others: for help with work already begun.
  void SubmitFirst(Task task);

 private:
  void Queue(Task task, bool first);
  void Work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;  // guarded by mutex_
  bool stopping_ = false;   // guarded by mutex_
  std::vector<std::thread> threads_;
};

// The number of CPUs this process may run on (its affinity mask), at least 1.
int UsableCpuCount();

}  // namespace zelvo
