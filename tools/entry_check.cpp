#include "entry_check.h"

#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/listed_file_check.h"

namespace zelvo {
namespace {

// The console tools have no bar but want the progress hook called.
constexpr ProgressTarget kWatchedTarget = ProgressTarget::kHookOnly;

}  // namespace

std::uint32_t WatchedFileCrc32(const std::string& path, const FileFacts& facts,
                               ReadWatcher* watcher, WorkPool* pool) {
  if (watcher == nullptr) return FileCrc32(path, facts, pool);
  watcher->Started(facts.size);
  const FileCrcHooks hooks{[watcher](ProgressTarget, int percent) { watcher->Read(percent); },
                           [watcher] { watcher->BetweenBlocks(); }};
  return FileCrc32(path, facts, kWatchedTarget, hooks, pool);
}

EntryResult CheckEntry(SharedNameResolver& names, const std::string& directory,
                       const LineOutcome& entry, ReadWatcher* watcher, WorkPool* pool) {
  // The stat that found the file is the only one: the read takes its size.
  std::optional<ListedNameResolver::Found> found = names.Find(directory, entry.name);
  const FileFacts facts = found ? found->facts : FileFacts{};
  const std::uint64_t size = facts.size;
  const auto crc_of = [watcher, &facts, pool](const std::string& file) {
    return WatchedFileCrc32(file, facts, watcher, pool);
  };
  std::optional<std::string> path;
  if (found) path = std::move(found->path);
  ListedFileCheck check = CheckResolvedFile(std::move(path), entry, crc_of);
  switch (check.state) {
    case ListedFileState::kGood:
      return {Verdict::kGood, size, std::move(check.path)};
    case ListedFileState::kBad:
      return {Verdict::kBad, size, std::move(check.path)};
    case ListedFileState::kMissing:
      break;
  }
  return {};
}

}  // namespace zelvo
