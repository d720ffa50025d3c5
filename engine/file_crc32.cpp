// FileCrc32: one routine for both variants; the desktop program passes hooks.
//
// A file is read as one or more ranges of whole blocks. The calling thread
// reads ranges itself, pool threads help with the others, and the calling
// thread replays the hook calls block by block in file order as the blocks
// are folded, so the hooks see the same calls whether one thread read the
// file or several. The ranges' CRCs are joined at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "zelvo/crc32.h"
#include "zelvo/reader_count.h"
#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

constexpr std::uint32_t kPreset = 0xFFFFFFFFu;
// Bytes asked for per read of a large file: four blocks.
constexpr std::size_t kReadSize = 4 * kFileBlockSize;
static_assert(kFileRangeSize % kReadSize == 0);

// Whether the block device numbered `device` spins, asked of sysfs once per
// device and process.
bool DeviceSpins(dev_t device) {
  static std::mutex mutex;
  static std::map<dev_t, bool> known;
  const std::lock_guard lock(mutex);
  const auto [at, added] = known.try_emplace(device, false);
  if (added) at->second = IsRotationalDevice(device);
  return at->second;
}

// A read buffer on a page boundary: the kernel copies into a misaligned one
// at a fraction of the speed on some CPUs (three times slower here).
struct AlignedFree {
  void operator()(unsigned char* p) const { ::operator delete[](p, std::align_val_t{4096}); }
};
using AlignedBuffer = std::unique_ptr<unsigned char[], AlignedFree>;
AlignedBuffer NewReadBuffer() {
  return AlignedBuffer(
      static_cast<unsigned char*>(::operator new[](kReadSize, std::align_val_t{4096})));
}

// A thread's read buffer, kept from file to file: a fresh buffer of
// this size would be a fresh mapping per file. A nested call (a hook that
// reads a file) gets one of its own.
class ReadBuffer {
 public:
  ReadBuffer() : nested_(in_use_) {
    if (nested_) {
      buffer_ = NewReadBuffer();
      return;
    }
    if (!kept_) kept_ = NewReadBuffer();
    in_use_ = true;
  }
  ~ReadBuffer() {
    if (!nested_) in_use_ = false;
  }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  std::span<unsigned char> span() { return {nested_ ? buffer_.get() : kept_.get(), kReadSize}; }

 private:
  static thread_local AlignedBuffer kept_;
  static thread_local bool in_use_;
  const bool nested_;
  AlignedBuffer buffer_;  // a nested call's own
};
thread_local AlignedBuffer ReadBuffer::kept_;
thread_local bool ReadBuffer::in_use_ = false;

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Percentage of the file read, rounded half to even (12.5 -> 12, 37.5 -> 38).
int ProgressPercent(long long bytes_read, long long file_size) {
  if (file_size <= 0) return 100;  // an empty file is read completely by its one read
  return static_cast<int>(
      std::nearbyint(static_cast<double>(bytes_read) / static_cast<double>(file_size) * 100.0));
}

enum : std::uint8_t { kUnknown, kCached, kNotCached };

// On a cache line of its own: the thread reading a range writes its progress
// there block by block, next to the ranges other threads read.
struct alignas(64) Range {
  std::atomic<bool> claimed{false};      // a thread reads it
  std::atomic<std::uint64_t> folded{0};  // bytes folded so far, published block by block
  std::atomic<bool> finished{false};
  std::atomic<std::uint8_t> cached{0};  // on a spinning disk: kUnknown, kCached, kNotCached
  // Set before `finished`:
  std::uint32_t crc = 0;  // the finished CRC-32 of the range's bytes
  std::uint64_t length = 0;
  std::exception_ptr error;  // the read failed
};

// What the threads reading one file share. Helpers hold it by shared_ptr: a
// helper that starts after the call has closed it leaves at once.
class SharedRead {
 public:
  // `size`: the file's size when it was opened; the reads must yield exactly
  // that many bytes. `spinning`: the file lies on a rotational disk, where
  // helpers read only ranges already in the page cache.
  SharedRead(int fd, std::string path, std::uint64_t size, std::size_t range_count, bool spinning)
      : fd_(fd), path_(std::move(path)), size_(size), spinning_(spinning), ranges_(range_count) {}

  std::size_t range_count() const { return ranges_.size(); }
  const Range& range(std::size_t index) const { return ranges_[index]; }
  bool stopped() const { return stop_.load(std::memory_order_acquire); }
  std::uint64_t events() const { return events_.load(); }

  // The calling thread: the next range in file order that no helper took.
  bool ClaimInOrder(std::size_t& index) {
    while (in_order_ < ranges_.size() && !stopped()) {
      const std::size_t at = in_order_++;
      if (!ranges_[at].claimed.exchange(true)) {
        index = at;
        return true;
      }
    }
    return false;
  }

  // A helper: the next range from `cursor` on that no thread reads yet; on a
  // spinning disk only one whose data is in the page cache, so that what must
  // come from the disk is read by one thread, in file order, without seeks.
  bool ClaimForHelper(std::size_t& cursor, std::size_t& index) {
    for (; cursor < ranges_.size() && !stopped(); ++cursor) {
      if (ranges_[cursor].claimed.load(std::memory_order_relaxed)) continue;
      if (spinning_ && !IsCached(cursor)) continue;
      if (!ranges_[cursor].claimed.exchange(true)) {
        index = cursor++;
        return true;
      }
    }
    return false;
  }

  // Reads and folds one range; `see_block` (may be null) sees each block's
  // bytes as it is folded and `after_block` runs after each folded block.
  // The buffer holds a whole number of blocks: several blocks per read cost
  // fewer system calls, and each is still folded and published on its own.
  template <class AfterBlock>
  void ReadRange(std::size_t index, std::span<unsigned char> buffer, AfterBlock&& after_block,
                 const FileCrcHooks* see_block = nullptr, bool fold_crc = true) {
    Range& range = ranges_[index];
    const std::uint64_t start = index * kFileRangeSize;
    const bool last = index + 1 == ranges_.size();
    const std::uint64_t end = last ? size_ : start + kFileRangeSize;
    std::uint64_t at = start;
    std::uint32_t crc = kPreset;
    while (at < end && !stopped()) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at));
      std::size_t got = 0;
      try {
        got = ReadBlocks(buffer.data(), want, at);
      } catch (...) {
        Fail(range);
        break;
      }
      for (std::size_t done = 0; done < got;) {
        const std::size_t block = std::min(kFileBlockSize, got - done);
        if (fold_crc) crc = Crc32Update(crc, buffer.data() + done, block);
        if (see_block != nullptr) see_block->see_block(buffer.data() + done, block);
        done += block;
        at += block;
        range.folded.store(at - start, std::memory_order_release);
        PublishBlock();
        after_block();
      }
    }
    // The file must end where its size said: a read past it that yields
    // bytes means the file grew (or never ends, as some /proc files).
    if (last && !stopped()) {
      try {
        if (ReadBlocks(buffer.data(), std::min(buffer.size(), kFileBlockSize), size_, true) != 0) {
          throw FileError::ChangedWhileRead(path_);
        }
      } catch (...) {
        Fail(range);
      }
    }
    range.crc = crc ^ kPreset;
    range.length = at - start;
    range.finished.store(true, std::memory_order_release);
    Publish();
  }

  // A pool thread's share: ranges until none is left.
  void Help() {
    {
      const std::lock_guard lock(mutex_);
      if (closed_) return;
      ++active_;
    }
    try {
      ReadBuffer buffer;
      std::size_t cursor = 0;
      std::size_t index = 0;
      while (ClaimForHelper(cursor, index)) ReadRange(index, buffer.span(), [] {});
    } catch (const std::bad_alloc&) {
      // No buffer: the calling thread reads the ranges instead.
    }
    {
      const std::lock_guard lock(mutex_);
      --active_;
    }
    idle_.notify_all();
  }

  void Stop() {
    stop_.store(true, std::memory_order_release);
    Publish();
  }

  // Waits until no helper reads the file; none begins afterwards.
  void Close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    idle_.wait(lock, [this] { return active_ == 0; });
  }

  // Blocks until something was published after `seen` was taken.
  void WaitPast(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    waiting_.store(true);
    while (events_.load() == seen) woken_.wait(lock);
    waiting_.store(false);
  }

  // After Close: the error of the first range that failed, if any.
  void ThrowFirstError() const {
    for (const Range& range : ranges_) {
      if (range.error) std::rethrow_exception(range.error);
    }
  }

 private:
  // Records the current exception (a FileError) as the range's and stops every range.
  void Fail(Range& range) {
    range.error = std::current_exception();
    stop_.store(true, std::memory_order_release);
  }

  // Fills the buffer with `want` bytes from `offset`. A file that ends first
  // has changed since it was opened (cut short), unless `probe`: then the
  // bytes found past the expected end are returned, the file's end gives 0.
  std::size_t ReadBlocks(unsigned char* buffer, std::size_t want, std::uint64_t offset,
                         bool probe = false) {
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, buffer + got, want - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError(errno, path_);
      }
      if (probe) return static_cast<std::size_t>(n);
      if (n == 0) throw FileError::ChangedWhileRead(path_);
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  // Whether every page of the range is in the page cache: asked of the
  // kernel once a range, by the first helper that comes to it (two at once
  // may both ask), so that the helpers share the asking.
  bool IsCached(std::size_t index) {
    std::atomic<std::uint8_t>& known = ranges_[index].cached;
    std::uint8_t state = known.load(std::memory_order_relaxed);
    if (state == kUnknown) {
      const std::uint64_t start = index * kFileRangeSize;
      const bool cached =
          start < size_ &&
          IsRangeCached(fd_, start, std::min<std::uint64_t>(kFileRangeSize, size_ - start));
      state = cached ? kCached : kNotCached;
      known.store(state, std::memory_order_relaxed);
    }
    return state == kCached;
  }

  // Tells a waiting caller that a block or range is done. The sequentially
  // consistent pair (events_, waiting_) makes a lost wake-up impossible.
  void Publish() {
    events_.fetch_add(1);
    if (waiting_.load()) {
      const std::lock_guard lock(mutex_);
      woken_.notify_all();
    }
  }
  // A block: counted only while the caller waits, so that the threads do not
  // all write the one counter block by block. A block folded just before the
  // caller began to wait is replayed with the next event (a range always
  // ends with one).
  void PublishBlock() {
    if (waiting_.load()) Publish();
  }

  const int fd_;
  const std::string path_;
  const std::uint64_t size_;  // when the file was opened
  const bool spinning_;
  std::size_t in_order_ = 0;  // the calling thread's next range
  std::vector<Range> ranges_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> events_{0};
  std::atomic<bool> waiting_{false};

  std::mutex mutex_;
  std::condition_variable woken_;
  std::condition_variable idle_;
  int active_ = 0;       // helpers reading; guarded by mutex_
  bool closed_ = false;  // guarded by mutex_
};

// Calls the hooks for each folded block in file order: five pumps, the
// progress, five pumps, as if the file were read block by block.
class BlockReplay {
 public:
  BlockReplay(const SharedRead& read, long long file_size, ProgressTarget target,
              const FileCrcHooks* hooks)
      : read_(read),
        file_size_(file_size),
        target_(target),
        hooks_(hooks),
        shows_progress_(hooks != nullptr && hooks->set_progress && CallsProgressHook(target)),
        pumps_(hooks != nullptr && static_cast<bool>(hooks->pump_messages)) {}

  // Replays every block folded so far; true when every range is done.
  bool ReplayReady() {
    while (range_ < read_.range_count()) {
      const Range& range = read_.range(range_);
      const bool finished = range.finished.load(std::memory_order_acquire);
      const std::uint64_t folded = range.folded.load(std::memory_order_acquire);
      while (replayed_ < folded) {
        const std::uint64_t block = std::min<std::uint64_t>(kFileBlockSize, folded - replayed_);
        replayed_ += block;
        Block(block);
      }
      if (!finished || read_.stopped()) return false;
      ++range_;
      replayed_ = 0;
    }
    return true;
  }

  // One block of `size` bytes; 0 for the read that finds the end.
  void Block(std::uint64_t size) {
    PumpFiveTimes();
    bytes_read_ += static_cast<long long>(size);
    if (shows_progress_) hooks_->set_progress(target_, ProgressPercent(bytes_read_, file_size_));
    PumpFiveTimes();
  }

 private:
  void PumpFiveTimes() {
    if (!pumps_) return;
    for (int i = 0; i < 5; ++i) hooks_->pump_messages();
  }

  const SharedRead& read_;
  const long long file_size_;
  const ProgressTarget target_;
  const FileCrcHooks* const hooks_;
  const bool shows_progress_;
  const bool pumps_;
  std::size_t range_ = 0;
  std::uint64_t replayed_ = 0;
  long long bytes_read_ = 0;
};

std::size_t RangeCount(long long file_size, const WorkPool* pool, bool in_order) {
  const auto size = static_cast<std::uint64_t>(file_size);
  if (in_order || pool == nullptr || pool->workers() == 0 || size < kSplitFileFrom) return 1;
  return static_cast<std::size_t>((size + kFileRangeSize - 1) / kFileRangeSize);
}

// Files from this size get the sequential read-ahead hint; a smaller one is
// read by one request, which the hint cannot make faster.
constexpr std::uint64_t kAdviseFrom = kReadSize;

// `at`: the folder `path` is relative to (AT_FDCWD: the working directory).
// Nothing when the file is missing. `fold_crc` false: the blocks go to the
// see_block hook only, and the CRC returned is meaningless.
std::optional<std::uint32_t> ReadFile(const std::string& path, const FileFacts& facts,
                                      ProgressTarget target, const FileCrcHooks* hooks,
                                      WorkPool* pool, int at = AT_FDCWD, bool fold_crc = true) {
  if (!facts.regular) return std::nullopt;
  // O_NONBLOCK: if the path was swapped for a FIFO after the test, open must not hang.
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // gone since the test
    throw FileError(errno, path);
  }
  FdCloser closer(fd);
  // What was opened decides: the path may have been swapped for a FIFO, a
  // device or a folder since the test, and the size now is the size to read.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) throw FileError(errno, path);
  if (!S_ISREG(opened.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (size >= kAdviseFrom) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  const auto file_size = static_cast<long long>(size);
  // Bytes that must be seen in file order are read by this thread alone.
  const FileCrcHooks* see_block = hooks != nullptr && hooks->see_block ? hooks : nullptr;
  const std::size_t range_count = RangeCount(file_size, pool, see_block != nullptr);
  // Only a file read in ranges asks where it lies.
  const bool spinning = range_count > 1 && DeviceSpins(opened.st_dev);
  const auto read = std::make_shared<SharedRead>(fd, path, size, range_count, spinning);
  const std::size_t helpers =
      std::min<std::size_t>(range_count - 1, static_cast<std::size_t>(pool ? pool->workers() : 0));
  for (std::size_t i = 0; i < helpers; ++i) pool->SubmitFirst([read] { read->Help(); });

  BlockReplay replay(*read, file_size, target, hooks);
  try {
    ReadBuffer buffer;
    std::size_t index = 0;
    while (read->ClaimInOrder(index)) {
      read->ReadRange(
          index, buffer.span(), [&] { replay.ReplayReady(); }, see_block, fold_crc);
    }
    for (;;) {
      const std::uint64_t seen = read->events();
      if (read->stopped() || replay.ReplayReady()) break;
      read->WaitPast(seen);
    }
  } catch (...) {
    read->Stop();
    read->Close();
    throw;
  }
  read->Close();
  if (read->stopped()) read->ThrowFirstError();
  replay.Block(0);  // the read that returned 0 bytes

  std::uint32_t crc = read->range(0).crc;
  for (std::size_t i = 1; i < range_count; ++i) {
    crc = Crc32Combine(crc, read->range(i).crc, read->range(i).length);
  }
  return crc;
}

std::uint32_t FileCrc32Impl(const std::string& path, const FileFacts& facts, ProgressTarget target,
                            const FileCrcHooks* hooks, WorkPool* pool, int at = AT_FDCWD) {
  return ReadFile(path, facts, target, hooks, pool, at).value_or(kMissingFileCrc);
}

}  // namespace

bool ReadFileBlocks(const std::string& path, const FileFacts& facts, ProgressTarget target,
                    const FileCrcHooks& hooks, int folder) {
  return ReadFile(path, facts, target, &hooks, nullptr, folder, false).has_value();
}

bool IsExistingFile(const std::string& path, int folder) {
  struct stat st {};
  return ::fstatat(folder, path.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool IsExistingFileOrThrow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw FileError(errno, path);
}

FileFacts LookAtFile(const std::string& path, int* error) {
  return LookAtFileAt(AT_FDCWD, path, error);
}

FileFacts LookAtFileAt(int folder, const std::string& name, int* error) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, 0) != 0) {
    if (error != nullptr) *error = errno;
    return {};
  }
  if (error != nullptr) *error = 0;
  return {S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtime)};
}

std::uint32_t FileCrc32(const std::string& path, WorkPool* pool) {
  return FileCrc32Impl(path, LookAtFile(path), ProgressTarget::kNone, nullptr, pool);
}

std::uint32_t FileCrc32(const std::string& path, ProgressTarget target, const FileCrcHooks& hooks,
                        WorkPool* pool) {
  return FileCrc32Impl(path, LookAtFile(path), target, &hooks, pool);
}

std::uint32_t FileCrc32(const std::string& path, const FileFacts& facts, WorkPool* pool,
                        int folder) {
  return FileCrc32Impl(path, facts, ProgressTarget::kNone, nullptr, pool, folder);
}

std::uint32_t FileCrc32(const std::string& path, const FileFacts& facts, ProgressTarget target,
                        const FileCrcHooks& hooks, WorkPool* pool, int folder) {
  return FileCrc32Impl(path, facts, target, &hooks, pool, folder);
}

}  // namespace zelvo
