#include "zelvo/work_pool.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <new>

namespace zelvo {
namespace {

// The workers keep their buffers on the heap and need little stack. A small
// one leaves room under an address-space limit (ulimit -v, common on batch
// systems), where the default of 8 MiB a thread ran the process out of
// memory. The sanitizers' instrumented frames need more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kWorkerStackSize = std::size_t{8} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t kWorkerStackSize = std::size_t{8} << 20;
#else
constexpr std::size_t kWorkerStackSize = std::size_t{512} << 10;
#endif
#else
constexpr std::size_t kWorkerStackSize = std::size_t{512} << 10;
#endif

// What a worker may take of the address space: its stack, its read buffer,
// its digests' states, and room to spare.
constexpr std::uint64_t kAddressPerWorker = std::uint64_t{4} << 20;

// The process's address space in use now, in bytes; 0 when it cannot be told.
std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Under an address-space limit (ulimit -v), as many of `wanted` workers as
// the room left holds: fewer threads, never a run stopped for memory.
int WorkersWithinAddressLimit(int wanted) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  // glibc gives threads heaps of their own, each reserving 64 MiB of address
  // space; under a limit they share one.
  static std::once_flag arenas;
  std::call_once(arenas, [] { ::mallopt(M_ARENA_MAX, 1); });
  const std::uint64_t used = AddressSpaceInUse();
  const auto allowed = static_cast<std::uint64_t>(limit.rlim_cur);
  if (used >= allowed) return 0;
  return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted),
                                                  (allowed - used) / kAddressPerWorker));
}

}  // namespace

WorkPool::WorkPool(int workers, Start start) {
  if (workers <= 0) return;
  to_start_ = workers;
  workers_ = workers;
  if (start == Start::kNow) {
    const std::lock_guard lock(mutex_);
    StartThreads();
  }
}

void* WorkPool::RunWorker(void* pool) {
  static_cast<WorkPool*>(pool)->Work();
  return nullptr;
}

void WorkPool::StartThreads() {
  const int count = WorkersWithinAddressLimit(to_start_);
  to_start_ = 0;
  try {
    threads_.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    workers_ = 0;
    return;
  }
  pthread_attr_t attributes;
  const bool sized =
      ::pthread_attr_init(&attributes) == 0 &&
      ::pthread_attr_setstacksize(&attributes,
                                  std::max<std::size_t>(kWorkerStackSize, PTHREAD_STACK_MIN)) == 0;
  for (int i = 0; i < count; ++i) {
    pthread_t thread;
    // A thread the system would not start (a process or memory limit):
    // work with the ones that did.
    if (::pthread_create(&thread, sized ? &attributes : nullptr, &WorkPool::RunWorker, this) != 0) {
      break;
    }
    threads_.push_back(thread);
  }
  ::pthread_attr_destroy(&attributes);
  workers_ = static_cast<int>(threads_.size());
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (const pthread_t thread : threads_) ::pthread_join(thread, nullptr);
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
