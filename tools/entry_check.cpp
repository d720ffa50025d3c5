/*
 * Checks one list entry for the console tools: the name is resolved in the list's folder, the
 * file's size is taken, and the shared check is given a callback that computes the CRC-32. The
 * size comes first because a watcher is told it before any percentage of the reading reaches it.
 */
#include "entry_check.h"

#include <sys/stat.h>

#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/listed_file_check.h"

namespace zelvo {
namespace {

// The console tools have no bar but want the progress hook called.
constexpr ProgressTarget kWatchedTarget = ProgressTarget::kHookOnly;

}  // namespace

std::uint32_t WatchedFileCrc32(const std::string& path, std::uint64_t size, ReadWatcher* watcher,
                               WorkPool* pool) {
  if (watcher == nullptr) return FileCrc32(path, pool);
  watcher->Started(size);
  const FileCrcHooks hooks{[watcher](ProgressTarget, int percent) { watcher->Read(percent); },
                           [watcher] { watcher->BetweenBlocks(); }};
  return FileCrc32(path, kWatchedTarget, hooks, pool);
}

EntryResult CheckEntry(SharedNameResolver& names, const std::string& directory,
                       const LineOutcome& entry, ReadWatcher* watcher, WorkPool* pool) {
  std::optional<std::string> path = names.Resolve(directory, entry.name);
  struct stat st {};
  // An unresolved name or a failed stat gives size 0 and is no verdict by itself;
  // CheckResolvedFile still decides.
  const std::uint64_t size =
      path && ::stat(path->c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const auto crc_of = [watcher, size, pool](const std::string& file) {
    return WatchedFileCrc32(file, size, watcher, pool);
  };
  ListedFileCheck check = CheckResolvedFile(std::move(path), entry, crc_of);
  switch (check.state) {
    case ListedFileState::kGood:
      return {Verdict::kGood, size, std::move(check.path)};
    case ListedFileState::kBad:
      return {Verdict::kBad, size, std::move(check.path)};
    case ListedFileState::kMissing:
      break;
  }
  // A missing entry gets the default result, so the size and path found above are not passed on.
  return {};
}

}  // namespace zelvo
