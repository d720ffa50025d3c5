#include "zelvo/work_pool.h"

#include <sched.h>

#include <system_error>

namespace zelvo {

WorkPool::WorkPool(int workers, Start start) {
  if (workers <= 0) return;
  to_start_ = workers;
  workers_ = workers;
  if (start == Start::kNow) {
    const std::lock_guard lock(mutex_);
    StartThreads();
  }
}

void WorkPool::StartThreads() {
  const int count = to_start_;
  to_start_ = 0;
  try {
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // A thread the system would not start: work with the ones that did.
  } catch (const std::bad_alloc&) {
  }
  workers_ = static_cast<int>(threads_.size());
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkPool::Submit(Task task) {
  Queue(std::move(task), false);
}

void WorkPool::SubmitFirst(Task task) {
  Queue(std::move(task), true);
}

void WorkPool::Queue(Task task, bool first) {
  {
    const std::lock_guard lock(mutex_);
    if (to_start_ > 0) StartThreads();
    if (!threads_.empty()) {
      if (first) {
        tasks_.push_front(std::move(task));
      } else {
        tasks_.push_back(std::move(task));
      }
      task = nullptr;
    }
  }
  if (!task) {
    ready_.notify_one();
    return;
  }
  task();  // no thread to run it
}

void WorkPool::Work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

int UsableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace zelvo
