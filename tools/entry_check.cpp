#include "entry_check.h"

#include <sys/stat.h>

#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_search.h"

namespace zelvo {
namespace {

// The console tools have no bar; the engine calls the progress hook only for
// a bar's number, and this is the check-release one the tool stands in for.
constexpr ProgressTarget kWatchedTarget = 2;

}  // namespace

EntryResult CheckEntry(const std::string& directory, const LineOutcome& entry,
                       ReadWatcher* watcher) {
  const std::optional<std::string> path = ResolveListedName(directory, entry.name);
  if (!path) return {};
  struct stat st {};
  const std::uint64_t size =
      ::stat(path->c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::uint32_t crc = 0;
  if (watcher == nullptr) {
    crc = FileCrc32(*path);
  } else {
    watcher->Started(size);
    const FileCrcHooks hooks{[watcher](ProgressTarget, int percent) { watcher->Read(percent); },
                             [watcher] { watcher->BetweenBlocks(); }};
    crc = FileCrc32(*path, kWatchedTarget, hooks);
  }
  if (crc == kMissingFileCrc && !IsExistingFile(*path)) return {};
  return {LineHoldsCrc(entry.text, crc) ? Verdict::kGood : Verdict::kBad, size};
}

}  // namespace zelvo
