#include "zelvo/ordered_checker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "zelvo/file_search.h"
#include "zelvo/reader_count.h"

namespace zelvo {
namespace {

// Thrown between blocks to stop reading a file whose result is not wanted.
struct Stopped {};

// What the search saw of a given file, or a fresh look at it.
FileFacts FactsOf(const GivenFile& file) {
  return file.facts ? *file.facts : LookAtFileAt(file.folder, file.path);
}

CheckOutcome Run(const CheckTask& task, ReadWatcher* watcher, WorkPool* pool) {
  CheckOutcome outcome;
  if (!task.reads) return outcome;
  try {
    if (!task.digests.algorithms.empty()) {
      outcome.digests.emplace(task.digests.algorithms, task.digests.with_crc,
                              task.digests.universal_newlines);
      if (task.file) {
        const FileFacts facts = FactsOf(*task.file);
        outcome.crc = WatchedFileDigests(task.file->path, facts, watcher, *outcome.digests,
                                         task.file->folder);
        outcome.result.bytes = facts.size;
      } else {
        outcome.result = ReadListedFileDigests(*task.names, task.directory, task.entry.name,
                                               watcher, *outcome.digests, outcome.crc);
      }
    } else if (task.file) {
      const FileFacts facts = FactsOf(*task.file);
      outcome.crc = WatchedFileCrc32(task.file->path, facts, watcher, pool, task.file->folder);
      outcome.result.bytes = facts.size;
    } else {
      outcome.result = CheckEntry(*task.names, task.directory, task.entry, watcher, pool);
      outcome.crc = outcome.result.crc;
    }
  } catch (const Stopped&) {
  } catch (...) {
    outcome.error = std::current_exception();
  }
  return outcome;
}

std::int64_t Ticks(ReadProgress::Clock::time_point t) {
  return t.time_since_epoch().count();
}

// A batch: this many files, or fewer when a thread has read this many bytes
// of them (it hands the rest on), so that many small files cost one hand-over
// and large ones still spread over the threads.
constexpr std::size_t kBatchFiles = 64;
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 20;
// A file of which a batch holds many: a warm sample of one stands for more
// files on a spinning disk.
constexpr std::uint64_t kSmallFile = kBatchBytes / kBatchFiles;

// The task's file as its check finds it (other spellings and letter cases
// too): its path, its folder and one stat of it. Nothing when it is not
// found or cannot be looked up: the check reports that.
struct TaskFile {
  std::string path;
  FileFacts facts;
  int folder = AT_FDCWD;
};
TaskFile LookAtTaskFile(const CheckTask& task) {
  if (task.file) return {task.file->path, FactsOf(*task.file), task.file->folder};
  if (!task.reads || task.names == nullptr) return {};
  try {
    auto found = FindListedFile(*task.names, task.directory, task.entry.name);
    if (!found) return {};
    return {std::move(found->path), found->facts, task.names->folder()};
  } catch (const FileError&) {
    return {};
  }
}

// Whether the page cache holds the file, by its first range: a look at a
// whole 64 MiB file costs a third of a millisecond, and the engine's helpers
// still look at each range of a large file before they read it. The file was
// looked at first: a device or FIFO is never opened.
bool IsCached(const TaskFile& file) {
  return file.facts.regular &&
         IsFileCached(file.path, std::min(file.facts.size, kFileRangeSize), file.folder);
}

}  // namespace

struct OrderedChecker::Slot {
  explicit Slot(CheckTask t) : task(std::move(t)) {}
  CheckTask task;
  bool begun = false;      // Begin was called; the adding thread only
  bool submitted = false;  // given to a thread; the adding thread only
  bool here = false;       // to be read on the adding thread when it is the head
  // Written by the reading thread, read for the progress line.
  std::atomic<std::uint64_t> size{0};
  std::atomic<int> percent{0};
  std::atomic<std::int64_t> started{0};  // clock ticks; 0 before reading began
  // Written by the reading thread before it sets `settled`.
  CheckOutcome outcome;
  bool settled = false;  // guarded by mutex_
};

// Records a file's progress in its slot and stops it when the checker stops.
// Before a file larger than a block is read, `before_large` publishes the
// results read before it, so that their lines need not wait for it.
class OrderedChecker::SlotWatcher : public ReadWatcher {
 public:
  SlotWatcher(Slot& slot, const std::atomic<bool>& stop,
              const std::function<void(std::uint64_t)>& before_large, CheckReporter& reporter)
      : slot_(slot), stop_(stop), before_large_(before_large), reporter_(reporter) {}
  void Started(std::uint64_t size) override {
    if (size > kFileBlockSize) {
      reporter_.BeforeLongRead();
      before_large_(size);
    }
    slot_.size = size;
    slot_.started = std::max<std::int64_t>(Ticks(ReadProgress::Clock::now()), 1);
  }
  void Read(int percent) override { slot_.percent = percent; }
  void BetweenBlocks() override {
    if (stop_.load(std::memory_order_relaxed)) throw Stopped{};
  }

 private:
  Slot& slot_;
  const std::atomic<bool>& stop_;
  const std::function<void(std::uint64_t)>& before_large_;
  CheckReporter& reporter_;
};

// Sees a file read on the adding thread: the progress shown straight from
// the reading, when there is a progress view.
class OrderedChecker::HereWatcher : public ReadWatcher {
 public:
  HereWatcher(ReadProgress* progress, CheckReporter& reporter)
      : progress_(progress), reporter_(reporter) {}
  void Started(std::uint64_t size) override {
    if (size > kFileBlockSize) reporter_.BeforeLongRead();
    size_ = size;
    start_ = ReadProgress::Clock::now();
  }
  void Read(int percent) override {
    if (progress_ == nullptr) return;
    const auto now = ReadProgress::Clock::now();
    progress_->Show(size_, percent, now - start_, now);
  }
  void BetweenBlocks() override {
    if (progress_ != nullptr) progress_->Waiting();
  }

 private:
  ReadProgress* const progress_;
  CheckReporter& reporter_;
  std::uint64_t size_ = 0;
  ReadProgress::Clock::time_point start_;
};

OrderedChecker::OrderedChecker(int jobs, CheckReporter& reporter, ReadProgress* progress,
                               int range_readers)
    : jobs_(jobs < 1 ? 1 : jobs), reporter_(reporter), progress_(progress) {
  // One file at a time, its cached ranges on every reader, and batches the
  // page cache holds on the batch readers. Its threads start with the first
  // such batch or large file: many small files from the disk are read by a
  // process that stays single-threaded.
  if (jobs_ == 1 && range_readers > 1) {
    // As many workers as readers: the adding thread waits while a file is
    // read (it helps only with the ranges of a file it reads itself).
    range_pool_ = std::make_unique<WorkPool>(range_readers, WorkPool::Start::kOnFirstTask);
    spinning_ = true;
    jobs_ = range_readers;
    batch_readers_ = std::min(range_readers, kDefaultBatchReaders);
    own_range_pool_ = true;
  } else if (jobs_ > 1) {
    // The few files checked here before a first batch is full (a release of
    // large files) have their ranges read on every reader all the same.
    const int readers = range_readers > 0 ? range_readers : jobs_;
    range_pool_ = std::make_unique<WorkPool>(readers - 1, WorkPool::Start::kOnFirstTask);
    // By default (range readers given) fewer threads read the batches and
    // the range pool stays for the large files; with -j N the N threads
    // read both.
    own_range_pool_ = range_readers > 0;
    batch_readers_ = own_range_pool_ ? std::min(jobs_, kDefaultBatchReaders) : jobs_;
  }
}

OrderedChecker::~OrderedChecker() {
  stop_reading_ = true;
  // Drops the files no thread took and waits for the others; the batches'
  // threads go first, since they hand ranges to the range pool.
  pool_.reset();
  range_pool_.reset();
  if (progress_ != nullptr) progress_->Erase();
}

void OrderedChecker::Add(CheckTask task) {
  if (jobs_ == 1) {
    CheckHere(std::move(task));
    return;
  }
  window_.push_back(std::make_unique<Slot>(std::move(task)));
  Slot& slot = *window_.back();
  pending_.push_back(&slot);
  if (slot.task.file && slot.task.file->facts) pending_bytes_ += slot.task.file->facts->size;
  if (pending_.size() >= kBatchFiles || pending_bytes_ >= kBatchBytes) SubmitPending();
  // Enough queued to keep every thread busy while the head is reported.
  while (window_.size() > (2 * static_cast<std::size_t>(jobs_) + 1) * kBatchFiles) ReportHead();
}

void OrderedChecker::Drain() {
  // Fewer files than a batch are checked here, unless they are large ones:
  // those go to the threads, a file on each (a release of a few volumes).
  if (!pool_ && !sampled_ && !WindowIsLarge()) {
    CheckWindowHere();
    return;
  }
  SubmitPending();
  while (!window_.empty()) ReportHead();
}

bool OrderedChecker::WindowIsLarge() const {
  if (window_.size() < 2) return false;
  if (pending_bytes_ >= kBatchBytes) return true;
  return LookAtTaskFile(window_.front()->task).facts.size >= kBatchBytes;
}

void OrderedChecker::CheckHere(CheckTask task) {
  reporter_.Begin(task);
  HereWatcher watcher(progress_, reporter_);
  const CheckOutcome outcome = Run(task, &watcher, range_pool_.get());
  if (progress_ != nullptr) progress_->Erase();
  reporter_.End(task, outcome);
}

void OrderedChecker::CheckWindowHere() {
  pending_.clear();
  pending_bytes_ = 0;
  while (!window_.empty()) {
    const std::unique_ptr<Slot> slot = std::move(window_.front());
    window_.pop_front();
    CheckHere(std::move(slot->task));
  }
}

void OrderedChecker::SubmitPending() {
  if (pending_.empty()) return;
  if (spinning_ && !PendingCached()) {
    for (Slot* slot : pending_) slot->here = true;
    pending_.clear();
    pending_bytes_ = 0;
    return;
  }
  if (!pool_) {
    if (!own_range_pool_) range_pool_.reset();  // the batches' threads read the ranges too
    pool_ = std::make_unique<WorkPool>(batch_readers_);
    // A process or memory limit may leave fewer threads than asked for.
    const int started = pool_->workers();
    if (!own_range_pool_) jobs_ = started;
    if (started <= (own_range_pool_ ? 0 : 1)) {
      pool_.reset();
      range_pool_.reset();
      jobs_ = 1;
      spinning_ = false;
      CheckWindowHere();  // nothing was given to a thread yet
      return;
    }
  }
  auto batch = std::make_shared<Batch>(std::move(pending_));
  pending_.clear();
  pending_bytes_ = 0;
  for (Slot* slot : *batch) slot->submitted = true;
  WorkPool* pool = pool_.get();
  WorkPool* ranges = own_range_pool_ ? range_pool_.get() : pool;
  pool->Submit([this, batch, pool, ranges] { Work(batch, 0, *pool, ranges); });
}

// On a spinning disk a batch goes to the threads only when the page cache
// holds its first file; the others are read here, in order. One file is
// looked at per batch (a short batch within kBatchFiles files of the last
// sample keeps its answer, and a warm sample of a small file stands for more
// files, below), so the sample costs a fraction of a system call per file.
bool OrderedChecker::PendingCached() {
  const bool full = pending_.size() >= kBatchFiles || pending_bytes_ >= kBatchBytes;
  // Each sample in a row that finds a small file cached stands for twice as
  // many files, up to kBatchFiles << kMostSampleDoublings: a warm run of
  // small files pays for a sample every thousand files. A batch of
  // kBatchBytes (where the sizes are known) is always looked at, and a
  // sample of a larger file stands for its batch alone, so that large files
  // from the disk are never read at once.
  const bool doubled = sample_cached_ && cached_samples_ > 0;
  const std::size_t cover =
      doubled ? kBatchFiles << std::min(cached_samples_, kMostSampleDoublings) : kBatchFiles;
  // A doubled sample still takes a look at the size of each batch's first
  // file (a stat per batch): a large one is sampled afresh.
  const bool covered = doubled ? pending_bytes_ < kBatchBytes &&
                                     LookAtTaskFile(pending_.front()->task).facts.size <= kSmallFile
                               : !full;
  if (sampled_ && covered && files_since_sample_ < cover) {
    files_since_sample_ += pending_.size();
    return sample_cached_;
  }
  // After a batch from the disk, that batch is read before the next sample:
  // no thread reads while the disk does, and the sample looks where the one
  // reader goes next.
  if (sampled_ && !sample_cached_) {
    while (window_.front().get() != pending_.front()) ReportHead();
  }
  sampled_ = true;
  const TaskFile sampled = LookAtTaskFile(pending_.front()->task);
  sample_cached_ = IsCached(sampled);
  const bool small = sampled.facts.size <= kSmallFile;
  cached_samples_ = sample_cached_ && small ? cached_samples_ + 1 : 0;
  files_since_sample_ = 0;
  return sample_cached_;
}

void OrderedChecker::ReportHead() {
  if (!window_.front()->submitted && !window_.front()->here) {
    SubmitPending();
    if (window_.empty()) return;  // checked here: no thread could be started
  }
  if (window_.front()->here) {
    const std::unique_ptr<Slot> slot = std::move(window_.front());
    window_.pop_front();
    CheckHere(std::move(slot->task));
    return;
  }
  Slot& head = *window_.front();
  if (!head.begun) {
    head.begun = true;
    reporter_.Begin(head.task);
  }
  {
    std::unique_lock lock(mutex_);
    while (!head.settled) {
      waiting_ = true;
      if (progress_ == nullptr) {
        work_done_.wait(lock);
        continue;
      }
      work_done_.wait_for(lock, progress_->Interval());
      if (head.settled) break;
      lock.unlock();
      ShowHeadProgress(head);
      progress_->Waiting();
      lock.lock();
    }
    waiting_ = false;
  }
  if (progress_ != nullptr) progress_->Erase();
  const std::unique_ptr<Slot> done = std::move(window_.front());
  window_.pop_front();
  // A large file among those a small one's sample stood for: the next batch
  // is looked at again.
  if (done->outcome.result.bytes > kSmallFile) cached_samples_ = 0;
  reporter_.End(done->task, done->outcome);
}

void OrderedChecker::ShowHeadProgress(const Slot& head) {
  const std::int64_t started = head.started;
  if (started == 0) return;
  const auto now = ReadProgress::Clock::now();
  const auto start = ReadProgress::Clock::time_point(ReadProgress::Clock::duration(started));
  progress_->Show(head.size, head.percent, now - start, now);
}

// Reads the batch's files from `from` on, and hands the rest on once it has
// read kBatchBytes, or as soon as a file of kBatchBytes or more begins: the
// next thread free starts on the next file while this one's ranges are read
// (the helpers of its ranges come first; one that finds every range taken
// goes on to the next file). The results are published together, with one
// wake-up of the adding thread, and before a file larger than a block; with a
// progress line (a person watching) each at once.
void OrderedChecker::Work(const std::shared_ptr<Batch>& batch, std::size_t from, WorkPool& pool,
                          WorkPool* ranges) {
  std::uint64_t bytes = 0;
  std::size_t next = from;
  bool handed_on = false;
  std::size_t unsettled = from;  // slots from here on are this thread's
  // Publishes the slots read so far. A settled slot may be gone at once.
  const auto settle = [&] {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      for (; unsettled < next; ++unsettled) (*batch)[unsettled]->settled = true;
      wake = waiting_;
    }
    if (wake) work_done_.notify_one();
  };
  const auto hand_on = [&](std::size_t rest, WorkPool& to) {
    handed_on = true;
    to.SubmitFirst([this, batch, rest, &to, ranges] { Work(batch, rest, to, ranges); });
  };
  const std::function<void(std::uint64_t)> before_large = [&](std::uint64_t size) {
    settle();
    if (size < kBatchBytes || handed_on || next + 1 >= batch->size()) return;
    // On a spinning disk only a next file the page cache holds: what comes
    // from the disk is read by one thread at a time.
    if (spinning_ && !IsCached(LookAtTaskFile((*batch)[next + 1]->task))) return;
    // Among large files the range readers go on with the batch: they are
    // every reader there is, where the batch readers are a few. A pool that
    // could start no thread would read the rest here, before this file.
    WorkPool& to = ranges != nullptr && ranges->workers() > 0 ? *ranges : pool;
    if (to.workers() > 0) hand_on(next + 1, to);
  };
  while (next < batch->size() && !stop_reading_.load(std::memory_order_relaxed)) {
    if (next > from && bytes >= kBatchBytes) {
      hand_on(next, pool);
      break;
    }
    Slot& slot = *(*batch)[next];
    SlotWatcher watcher(slot, stop_reading_, before_large, reporter_);
    slot.outcome = Run(slot.task, &watcher, ranges);
    bytes += slot.outcome.result.bytes;
    ++next;
    if (progress_ != nullptr) settle();
    if (handed_on) break;
  }
  settle();
}

}  // namespace zelvo
