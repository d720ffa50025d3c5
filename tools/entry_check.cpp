#include "entry_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <optional>

#include "console.h"
#include "zelvo/crc32.h"
#include "zelvo/file_search.h"
#include "zelvo/listed_file_check.h"

namespace zelvo {
namespace {

// The console tools have no bar; the engine calls the progress hook only for
// a bar's number, and this is the check-release one the tool stands in for.
constexpr ProgressTarget kWatchedTarget = 2;

}  // namespace

std::uint32_t WatchedFileCrc32(const std::string& path, std::uint64_t size, ReadWatcher* watcher,
                               WorkPool* pool, int folder) {
  // A file that takes more than one read may take a while: what was printed
  // before it is written out first.
  if (size > kFileBlockSize) console::FlushOutput();
  if (watcher == nullptr) return FileCrc32At(folder, path, pool);
  watcher->Started(size);
  const FileCrcHooks hooks{[watcher](ProgressTarget, int percent) { watcher->Read(percent); },
                           [watcher] { watcher->BetweenBlocks(); }};
  return FileCrc32At(folder, path, kWatchedTarget, hooks, pool);
}

EntryResult CheckEntry(SharedNameResolver& names, const std::string& directory,
                       const LineOutcome& entry, ReadWatcher* watcher, WorkPool* pool) {
  std::optional<std::string> path;
  try {
    path = names.Resolve(directory, entry.name);
  } catch (const FileError& error) {
    // A folder that may be entered but not listed (mode 0711): the name was
    // not there as it stands and no other letter case can be found, so the
    // file is missing; any other folder error ends the check.
    if (error.error_number() != EACCES ||
        ::faccessat(AT_FDCWD, error.path().c_str(), X_OK, AT_EACCESS) != 0) {
      throw;
    }
  }
  struct stat st {};
  const std::uint64_t size =
      path && ::stat(path->c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const auto crc_of = [watcher, size, pool](const std::string& file) {
    return WatchedFileCrc32(file, size, watcher, pool);
  };
  ListedFileCheck check = CheckResolvedFile(std::move(path), entry, crc_of);
  if (check.state == ListedFileState::kMissing) return {};
  return {check.state, size, std::move(check.path)};
}

}  // namespace zelvo
