// The read of one listed file: finding it as its list names it (the name as
// written, its other spellings and letter cases), then its CRC checked
// against an SFV line, or its digests computed for a digest line's judge.
#pragma once

#include <fcntl.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/listed_file_check.h"
#include "zelvo/work_pool.h"

namespace zelvo {

struct EntryResult {
  ListedFileState state = ListedFileState::kMissing;
  std::uint64_t bytes = 0;  // the size of the file read
  std::string path;         // the file read, as opened; empty when missing
  std::uint32_t crc = 0;    // its CRC-32, when one was computed
};

// Sees a listed file while it is read. Called on the thread that reads it;
// Started before the file's first block, with the size the stat found.
class ReadWatcher {
 public:
  virtual ~ReadWatcher() = default;
  // Reading of a file of `size` bytes begins.
  virtual void Started(std::uint64_t size) = 0;
  // `percent` of it has been read.
  virtual void Read(int percent) = 0;
  // Between blocks; may throw to stop the reading.
  virtual void BetweenBlocks() = 0;
};

// The run's lookup of listed names (each folder listed at most once until it
// is forgotten), for threads that read files at the same time: every stat is
// made without a lock, and a folder's index, once listed, is found by its
// spelling under a shared lock (or none, for the folder a thread asked about
// last). Relative names resolve in the resolver's folder (SetFolder), and the
// files they stand for are opened there.
class SharedNameResolver {
 public:
  // Relative names resolve in the open folder `folder` (AT_FDCWD: the working
  // directory) from now on; the folders listed so far are dropped. No thread
  // may be resolving, and `folder` stays open while names are resolved in it.
  void SetFolder(int folder) {
    Forget();
    const std::unique_lock lock(mutex_);
    names_.SetFolder(folder);
  }
  int folder() const { return names_.folder(); }
  std::optional<std::string> Resolve(const std::string& directory, std::string_view name) {
    const std::unique_lock lock(mutex_);
    return names_.Resolve(directory, name);
  }
  std::optional<ListedNameResolver::Found> Find(const std::string& directory,
                                                std::string_view name) {
    if (auto found = FindInListedFolder(directory, name)) return found;
    if (auto found = ListedNameResolver::FindAsItStands(directory, name, folder())) return found;
    if (auto found = ListedNameResolver::FindOtherExactSpelling(directory, name, folder())) {
      return found;
    }
    for (const std::string& path : ListedNameResolver::SpellingPaths(directory, name)) {
      if (auto found = ListedNameResolver::FirstRegular(OtherCases(path), folder())) return found;
    }
    return std::nullopt;
  }
  // ListedNameResolver::Know.
  void Know(const std::string& directory, std::vector<std::string> names) {
    const std::unique_lock lock(mutex_);
    names_.Know(directory, std::move(names));
  }
  // Drops the folders listed so far; no thread may be resolving.
  void Forget() {
    const std::unique_lock lock(mutex_);
    names_.Forget();
    by_spelling_.clear();
    id_ = NewId();  // what the threads keep of the old folders is stale
  }

 private:
  // A name of one spelling in a folder listed already, which held no entry of
  // that exact name but one in another letter case: that one, without first
  // looking for the exact name (a file of the exact name made since the
  // listing loses to it). None when this does not apply.
  std::optional<ListedNameResolver::Found> FindInListedFolder(const std::string& directory,
                                                              std::string_view name) {
    const std::vector<std::string> paths = ListedNameResolver::SpellingPaths(directory, name);
    if (paths.size() != 1) return std::nullopt;
    const PathParts parts = SplitPath(paths.front());
    if (parts.name.empty()) return std::nullopt;
    const ListedNameResolver::Folder* index = KnownFolder(parts.directory);
    if (index == nullptr) return std::nullopt;
    const std::vector<std::string> candidates = ListedNameResolver::OtherCasesIn(*index, parts);
    for (const std::string& candidate : candidates) {
      if (candidate == paths.front()) return std::nullopt;  // listed as it stands
    }
    return ListedNameResolver::FirstRegular(candidates, folder());
  }

  std::vector<std::string> OtherCases(const std::string& path) {
    const PathParts parts = SplitPath(path);
    if (parts.name.empty()) return {};
    if (const ListedNameResolver::Folder* folder = KnownFolder(parts.directory)) {
      return ListedNameResolver::OtherCasesIn(*folder, parts);
    }
    const std::unique_lock lock(mutex_);
    const ListedNameResolver::Folder& folder = names_.IndexOf(parts.directory);
    // The folders as lines spell them: bounded, for a list of many folders.
    if (by_spelling_.size() >= kMostSpellings) by_spelling_.clear();
    by_spelling_.emplace(parts.directory, &folder);
    return ListedNameResolver::OtherCasesIn(folder, parts);
  }

  // The index of a folder listed already, by its spelling; null when it has
  // not been listed. A thread keeps the last one it was given, so that the
  // names of one folder take no lock at all. A folder's index stays put until
  // Forget, which gives the resolver a new id.
  const ListedNameResolver::Folder* KnownFolder(const std::string& directory) {
    struct Last {
      std::uint64_t id = 0;
      std::string directory;
      const ListedNameResolver::Folder* folder = nullptr;
    };
    thread_local Last last;
    const std::uint64_t id = id_.load(std::memory_order_acquire);
    if (last.id == id && last.directory == directory) return last.folder;
    const std::shared_lock lock(mutex_);
    const auto known = by_spelling_.find(directory);
    if (known == by_spelling_.end()) return nullptr;
    last = {id, directory, known->second};
    return known->second;
  }
  static std::uint64_t NewId() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
  }

  static constexpr std::size_t kMostSpellings = 1024;
  std::atomic<std::uint64_t> id_{NewId()};  // this resolver's folders, until Forget
  std::shared_mutex mutex_;
  ListedNameResolver names_;
  // A folder as spelled -> its index in names_.
  std::unordered_map<std::string, const ListedNameResolver::Folder*> by_spelling_;
};

// The file `name` stands for in `directory` as CheckEntry finds it: the name
// as written, then its other spellings. None when there is no such file, or
// when it would have to be looked up in a folder that may be entered but not
// listed. Throws FileError when another folder cannot be read.
std::optional<ListedNameResolver::Found> FindListedFile(SharedNameResolver& names,
                                                        const std::string& directory,
                                                        std::string_view name);

// FindListedFile in `directory`, then, with `also_here` and when not found
// there, in the current folder (a list kept apart from its files).
std::optional<ListedNameResolver::Found> FindListedFile(SharedNameResolver& names,
                                                        const std::string& directory,
                                                        std::string_view name, bool also_here);

// Checks `entry`, an entry line of an SFV whose names resolve in `directory`
// (a prefix as SplitPath gives it). A file that does not exist is missing,
// never good. Throws FileError when the file exists but cannot be read.
// A large file is read on `pool`'s threads too, when one is given.
EntryResult CheckEntry(SharedNameResolver& names, const std::string& directory,
                       const LineOutcome& entry, ReadWatcher* watcher = nullptr,
                       WorkPool* pool = nullptr);

// The CRC of `path`, looked at already (`facts`: no second look), as
// FileCrc32 gives it, with `watcher` (may be null) seeing the reading and
// `pool` (may be null) sharing it; `path` is opened relative to the open
// folder `folder`, or to the working directory.
std::uint32_t WatchedFileCrc32(const std::string& path, const FileFacts& facts,
                               ReadWatcher* watcher, WorkPool* pool, int folder = AT_FDCWD);

// WatchedFileCrc32 that also feeds every block to `digests` and finishes
// them (FileDigests): one read in file order on the calling thread. Returns
// kMissingFileCrc with `digests` unfinished for a file that is gone.
std::uint32_t WatchedFileDigests(const std::string& path, const FileFacts& facts,
                                 ReadWatcher* watcher, DigestSet& digests, int folder = AT_FDCWD);

// Finds the file `name` stands for in `directory` as CheckEntry does (the name
// as written, then its other spellings) and reads it once into `digests`,
// setting `crc` to its CRC-32. The result's state is kGood when the file was
// read (its digests are ready to compare) and kMissing when no file was found.
// Throws FileError when the file exists but cannot be read.
EntryResult ReadListedFileDigests(SharedNameResolver& names, const std::string& directory,
                                  const std::string& name, ReadWatcher* watcher, DigestSet& digests,
                                  std::uint32_t& crc);

}  // namespace zelvo
