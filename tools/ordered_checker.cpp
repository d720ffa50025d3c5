#include "ordered_checker.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

namespace zelvo {
namespace {

// Thrown between blocks to stop reading a file whose result is not wanted.
struct Stopped {};

CheckOutcome Run(const CheckTask& task, ReadWatcher* watcher, WorkPool* pool) {
  CheckOutcome outcome;
  try {
    if (task.crc_of) {
      struct stat st {};
      const std::uint64_t size = ::fstatat(task.crc_of_folder, task.crc_of->c_str(), &st, 0) == 0
                                     ? static_cast<std::uint64_t>(st.st_size)
                                     : 0;
      outcome.crc = WatchedFileCrc32(*task.crc_of, size, watcher, pool, task.crc_of_folder);
      outcome.result.bytes = size;
    } else {
      outcome.result = CheckEntry(*task.names, task.directory, task.entry, watcher, pool);
    }
  } catch (const Stopped&) {
  } catch (...) {
    outcome.error = std::current_exception();
  }
  return outcome;
}

std::int64_t Ticks(ProgressLine::Clock::time_point t) {
  return t.time_since_epoch().count();
}

}  // namespace

struct OrderedChecker::Slot {
  explicit Slot(CheckTask t) : task(std::move(t)) {}
  const CheckTask task;
  bool begun = false;  // Begin was called; the adding thread only
  // Written by the reading thread, read for the progress line.
  std::atomic<std::uint64_t> size{0};
  std::atomic<int> percent{0};
  std::atomic<std::int64_t> started{0};  // clock ticks; 0 before reading began
  // Guarded by mutex_.
  bool done = false;
  CheckOutcome outcome;
};

// Records a file's progress in its slot and stops it when the checker stops.
class OrderedChecker::SlotWatcher : public ReadWatcher {
 public:
  SlotWatcher(Slot& slot, const std::atomic<bool>& stop) : slot_(slot), stop_(stop) {}
  void Started(std::uint64_t size) override {
    slot_.size = size;
    slot_.started = std::max<std::int64_t>(Ticks(ProgressLine::Clock::now()), 1);
  }
  void Read(int percent) override { slot_.percent = percent; }
  void BetweenBlocks() override {
    if (stop_.load(std::memory_order_relaxed)) throw Stopped{};
  }

 private:
  Slot& slot_;
  const std::atomic<bool>& stop_;
};

// Draws the progress line straight from the reading, on the calling thread.
class OrderedChecker::ProgressWatcher : public ReadWatcher {
 public:
  explicit ProgressWatcher(ProgressLine& progress) : progress_(progress) {}
  void Started(std::uint64_t size) override {
    size_ = size;
    start_ = ProgressLine::Clock::now();
  }
  void Read(int percent) override {
    const auto now = ProgressLine::Clock::now();
    progress_.Show(size_, percent, now - start_, now);
  }
  void BetweenBlocks() override {}

 private:
  ProgressLine& progress_;
  std::uint64_t size_ = 0;
  ProgressLine::Clock::time_point start_;
};

OrderedChecker::OrderedChecker(int jobs, CheckReporter& reporter, ProgressLine* progress)
    : jobs_(jobs < 1 ? 1 : jobs), reporter_(reporter), progress_(progress) {
  if (jobs_ == 1) return;
  pool_ = std::make_unique<WorkPool>(jobs_);
  // A process or memory limit may leave fewer threads than asked for.
  jobs_ = pool_->workers();
  if (jobs_ <= 1) {
    pool_.reset();
    jobs_ = 1;
  }
}

OrderedChecker::~OrderedChecker() {
  stop_reading_ = true;
  // Drops the files no thread took and waits for the others.
  const std::unique_ptr<WorkPool> pool = std::move(pool_);
  if (progress_ != nullptr) progress_->Erase();
}

void OrderedChecker::Add(CheckTask task) {
  if (jobs_ == 1) {
    CheckHere(std::move(task));
    return;
  }
  // Enough queued to keep every thread busy while the head is reported.
  while (window_.size() >= static_cast<std::size_t>(2 * jobs_)) ReportHead();
  window_.push_back(std::make_unique<Slot>(std::move(task)));
  pool_->Submit([this, slot = window_.back().get(), pool = pool_.get()] { Work(*slot, *pool); });
}

void OrderedChecker::Drain() {
  while (!window_.empty()) ReportHead();
}

void OrderedChecker::CheckHere(CheckTask task) {
  reporter_.Begin(task);
  CheckOutcome outcome;
  if (progress_ != nullptr) {
    ProgressWatcher watcher(*progress_);
    outcome = Run(task, &watcher, nullptr);
    progress_->Erase();
  } else {
    outcome = Run(task, nullptr, nullptr);
  }
  reporter_.End(task, outcome);
}

void OrderedChecker::ReportHead() {
  Slot& head = *window_.front();
  if (!head.begun) {
    head.begun = true;
    reporter_.Begin(head.task);
  }
  {
    std::unique_lock lock(mutex_);
    while (!head.done) {
      if (progress_ == nullptr) {
        work_done_.wait(lock);
        continue;
      }
      work_done_.wait_for(lock, ProgressLine::kInterval);
      if (head.done) break;
      lock.unlock();
      ShowHeadProgress(head);
      lock.lock();
    }
  }
  if (progress_ != nullptr) progress_->Erase();
  const std::unique_ptr<Slot> done = std::move(window_.front());
  window_.pop_front();
  reporter_.End(done->task, done->outcome);
}

void OrderedChecker::ShowHeadProgress(const Slot& head) {
  const std::int64_t started = head.started;
  if (started == 0) return;
  const auto now = ProgressLine::Clock::now();
  const auto start = ProgressLine::Clock::time_point(ProgressLine::Clock::duration(started));
  progress_->Show(head.size, head.percent, now - start, now);
}

void OrderedChecker::Work(Slot& slot, WorkPool& pool) {
  SlotWatcher watcher(slot, stop_reading_);
  CheckOutcome outcome = Run(slot.task, &watcher, &pool);
  {
    std::lock_guard lock(mutex_);
    slot.outcome = std::move(outcome);
    slot.done = true;
  }
  work_done_.notify_one();
}

}  // namespace zelvo
