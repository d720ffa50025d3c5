// Reads the files that lines of SFV and digest lists name (or that a caller
// names itself), on one thread or several, and hands each result to a
// reporter in the order the tasks were added, so that what is printed does
// not depend on how many files are read at once.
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
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/entry_check.h"
#include "zelvo/read_progress.h"
#include "zelvo/work_pool.h"

namespace zelvo {

// A file a task names itself, found by its caller (a file sfvmake lists, a
// file -e checks against the CRC in its name, a digest line's file looked up
// when its task was made): it is read as named, and the task's entry is not
// looked up.
struct GivenFile {
  std::string path;
  // What the search saw of it; looked at afresh when not given.
  std::optional<FileFacts> facts = std::nullopt;
  // The open folder `path` is relative to (kept open until the task is reported).
  int folder = AT_FDCWD;
};

// What the read of a task's file computes beside its CRC.
struct TaskDigests {
  // Digests computed in the same read as the CRC: the file is then read once
  // in order, on one thread. Empty: the CRC alone, a large file read in ranges.
  std::vector<DigestAlgorithm> algorithms = {};
  // Whether the CRC rides along in that read (outcome.crc); a caller that
  // needs the digests alone saves its cost.
  bool with_crc = true;
  // The digests are of the file with CR LF and CR read as LF (shasum -U).
  bool universal_newlines = false;
};

struct CheckTask {
  // The listed name: `entry`'s name, resolved in `directory` by `names`.
  std::string directory;
  LineOutcome entry;
  SharedNameResolver* names = nullptr;
  // Set: the file to read, found already. Unset: the file `entry`'s name
  // stands for is found and read.
  std::optional<GivenFile> file = std::nullopt;
  TaskDigests digests = {};
  // False: nothing is read; the reporter knows the outcome already (the
  // file was read for an earlier task, or the line names nothing to read).
  bool reads = true;
};

struct CheckOutcome {
  EntryResult result;
  std::uint32_t crc = 0;     // the CRC a given file's or digest task computed
  std::exception_ptr error;  // set when the file could not be read
  // A digest task's digests, finished once the file was read (result.state
  // kGood for an entry; kMissing when its file was not found).
  std::optional<DigestSet> digests = std::nullopt;
};

// Prints results; its calls all come from the thread that adds the tasks,
// but for BeforeLongRead.
class CheckReporter {
 public:
  virtual ~CheckReporter() = default;
  // The task is the next to be reported. May throw to end the run: the
  // task is then neither read on nor reported.
  virtual void Begin(const CheckTask& task) = 0;
  // Its outcome. May throw to end the run.
  virtual void End(const CheckTask& task, const CheckOutcome& outcome) = 0;
  // A file larger than a block is about to be read, so its read may take a
  // while: what was reported before it should be shown now. Called on the
  // thread that reads it.
  virtual void BeforeLongRead() {}
};

class OrderedChecker {
 public:
  // `jobs` threads read the files, a large file on all of them at once. With
  // one job, or when no thread can be started, every task is checked on the
  // calling thread when it is added, between Begin and End. `progress` may be
  // null.
  //
  // Files go to the threads in batches (kBatchFiles files; a thread hands the
  // rest of its batch on once it has read kBatchBytes, or as soon as it
  // begins a file of kBatchBytes or more), and the threads start only when
  // the first batch is full: a few small files are checked on the calling
  // thread, where threads would cost more than they save (a large one among
  // them has its ranges read on every thread). Fewer files than a batch whose
  // first is of kBatchBytes or more go to the threads all the same.
  //
  // `range_readers` (0: none given) is the run's default: then at most
  // kDefaultBatchReaders threads read the batches, and `range_readers`
  // threads read the ranges of a large file. With `jobs` 1 files are read
  // one at a time (a spinning disk); there a batch whose first file the
  // page cache holds goes to the batch readers as well, and the others are
  // read on the calling thread, one file at a time, in order. With no
  // range readers given, the `jobs` threads read both.
  OrderedChecker(int jobs, CheckReporter& reporter, ReadProgress* progress, int range_readers = 0);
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
  class HereWatcher;
  using Batch = std::vector<Slot*>;

  void CheckHere(CheckTask task);
  // Checks the tasks no thread was given, here, in order.
  void CheckWindowHere();
  // Gives the files added since the last batch to the threads, starting
  // them the first time.
  void SubmitPending();
  // On a spinning disk: whether the files added since the last batch are in
  // the page cache, by a sample.
  bool PendingCached();
  // Whether the files not reported yet are worth the threads although they
  // fill no batch: two or more, the first of them (or their known sizes)
  // at least kBatchBytes.
  bool WindowIsLarge() const;
  void ReportHead();
  void ShowHeadProgress(const Slot& head);
  // `pool` reads the batches, `ranges` the ranges of their large files.
  void Work(const std::shared_ptr<Batch>& batch, std::size_t from, WorkPool& pool,
            WorkPool* ranges);

  // Threads that read batches by default: more threads opening and closing
  // small files at once wait on the kernel's lock of the process's
  // descriptor table (20,000 small files on 15 cores: 6 threads 0.029 s,
  // 15 threads 0.037 s). The range pool still reads large files on every CPU.
  static constexpr int kDefaultBatchReaders = 6;

  int jobs_;
  CheckReporter& reporter_;
  ReadProgress* progress_;
  std::deque<std::unique_ptr<Slot>> window_;  // added, not yet reported; this thread only
  Batch pending_;                             // the last of window_, given to no thread yet
  std::uint64_t pending_bytes_ = 0;           // their sizes where known
  std::atomic<bool> stop_reading_{false};
  // One file at a time but cached batches on range_pool_'s threads; the last
  // sample taken and the files handed out since. The adding thread only.
  bool spinning_ = false;
  bool sampled_ = false;
  bool sample_cached_ = false;
  std::size_t files_since_sample_ = 0;
  std::size_t cached_samples_ = 0;  // samples in a row that found the cache warm
  static constexpr std::size_t kMostSampleDoublings = 4;

  std::mutex mutex_;
  std::condition_variable work_done_;
  bool waiting_ = false;                  // the adding thread waits for a result; guarded by mutex_
  int batch_readers_ = 1;                 // threads of pool_
  bool own_range_pool_ = false;           // range_pool_ reads the ranges of the batches' files too
  std::unique_ptr<WorkPool> range_pool_;  // helpers for a file's ranges
  std::unique_ptr<WorkPool> pool_;  // the batches; last: its threads go before the slots they read
};

}  // namespace zelvo
