#include "zelvo/entry_check.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "zelvo/crc32.h"
#include "zelvo/file_digests.h"
#include "zelvo/file_search.h"
#include "zelvo/line_classifier.h"
#include "zelvo/listed_file_check.h"

namespace zelvo {
namespace {

// The console tools have no bar but want the progress hook called.
constexpr ProgressTarget kWatchedTarget = ProgressTarget::kHookOnly;

// Opens the folder `folder` (a prefix as SplitPath gives it, relative to the
// open folder `at`) one part at a time, so that its length does not matter;
// -1 with errno set on failure.
int OpenFolderParts(int at, const std::string& folder) {
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  int fd = ::openat(at, folder.starts_with('/') ? "/" : ".", kFlags);
  for (std::string_view rest = folder; fd >= 0 && !rest.empty();) {
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string part(rest.substr(0, slash));
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    if (part.empty()) continue;
    const int next = ::openat(fd, part.c_str(), kFlags);
    const int error = errno;
    ::close(fd);
    fd = next;
    errno = error;
  }
  return fd;
}

// A part that is not there, or longer than any name may be.
bool IsNoSuchFile(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

// The file `listed` stands for when its path is longer than a path may be:
// each spelling is opened by walking its folder parts; no other letter case
// is looked for. `read(name, facts, folder)` reads the file found and says
// how it stands (kMissing: gone by then).
template <class Read>
EntryResult ReadLongEntry(int at, const std::string& directory, std::string_view listed,
                          Read&& read) {
  for (const std::string& spelling : ListedNameSpellings(listed)) {
    const std::string path = spelling.starts_with('/') ? spelling : directory + spelling;
    const PathParts parts = SplitPath(path);
    if (parts.name.empty()) continue;
    const int folder = OpenFolderParts(at, parts.directory);
    if (folder < 0) {
      if (IsNoSuchFile(errno)) continue;
      throw FileError(errno, path);
    }
    int found = 0;
    const FileFacts facts = LookAtFileAt(folder, parts.name, &found);
    if (!facts.regular) {
      ::close(folder);
      if (found == 0 || IsNoSuchFile(found)) continue;
      throw FileError(found, path);
    }
    ListedFileState state = ListedFileState::kMissing;
    try {
      state = read(parts.name, facts, folder);
    } catch (const FileError& error) {
      ::close(folder);
      throw error.WithPath(path);
    } catch (...) {
      ::close(folder);
      throw;
    }
    ::close(folder);
    if (state == ListedFileState::kMissing) return {};
    return {state, facts.size, path};
  }
  return {};
}

// CheckEntry for a name whose path is longer than a path may be.
EntryResult CheckLongEntry(int at, const std::string& directory, const LineOutcome& entry,
                           ReadWatcher* watcher, WorkPool* pool) {
  std::uint32_t crc = 0;
  EntryResult result = ReadLongEntry(
      at, directory, entry.name, [&](const std::string& name, const FileFacts& facts, int folder) {
        crc = WatchedFileCrc32(name, facts, watcher, pool, folder);
        return LineHoldsCrc(entry.text, crc) ? ListedFileState::kGood : ListedFileState::kBad;
      });
  if (result.state != ListedFileState::kMissing) result.crc = crc;
  return result;
}

FileCrcHooks WatcherHooks(ReadWatcher* watcher) {
  return {[watcher](ProgressTarget, int percent) { watcher->Read(percent); },
          [watcher] { watcher->BetweenBlocks(); }, nullptr};
}

}  // namespace

std::optional<ListedNameResolver::Found> FindListedFile(SharedNameResolver& names,
                                                        const std::string& directory,
                                                        std::string_view name) {
  try {
    return names.Find(directory, name);
  } catch (const FileError& error) {
    // A folder that may be entered but not listed (mode 0711): the name was
    // not there as it stands and no other letter case can be found, so the
    // file is missing; any other folder error ends the check.
    if (error.error_number() != EACCES ||
        ::faccessat(names.folder(), error.path().c_str(), X_OK, AT_EACCESS) != 0) {
      throw;
    }
  }
  return std::nullopt;
}

std::optional<ListedNameResolver::Found> FindListedFile(SharedNameResolver& names,
                                                        const std::string& directory,
                                                        std::string_view name, bool also_here) {
  std::optional<ListedNameResolver::Found> found = FindListedFile(names, directory, name);
  if (found || !also_here || directory.empty() || name.starts_with('/')) return found;
  return FindListedFile(names, "", name);
}

std::uint32_t WatchedFileCrc32(const std::string& path, const FileFacts& facts,
                               ReadWatcher* watcher, WorkPool* pool, int folder) {
  if (watcher == nullptr) return FileCrc32(path, facts, pool, folder);
  watcher->Started(facts.size);
  return FileCrc32(path, facts, kWatchedTarget, WatcherHooks(watcher), pool, folder);
}

std::uint32_t WatchedFileDigests(const std::string& path, const FileFacts& facts,
                                 ReadWatcher* watcher, DigestSet& digests, int folder) {
  if (watcher == nullptr)
    return FileDigests(path, facts, digests, ProgressTarget::kNone, {}, folder);
  watcher->Started(facts.size);
  return FileDigests(path, facts, digests, kWatchedTarget, WatcherHooks(watcher), folder);
}

EntryResult ReadListedFileDigests(SharedNameResolver& names, const std::string& directory,
                                  const std::string& name, ReadWatcher* watcher, DigestSet& digests,
                                  std::uint32_t& crc) {
  // A tree list may name files deeper than a path may be long.
  if (directory.size() + name.size() >= PATH_MAX) {
    return ReadLongEntry(names.folder(), directory, name,
                         [&](const std::string& file, const FileFacts& facts, int folder) {
                           crc = WatchedFileDigests(file, facts, watcher, digests, folder);
                           return digests.finished() ? ListedFileState::kGood
                                                     : ListedFileState::kMissing;
                         });
  }
  std::optional<ListedNameResolver::Found> found = FindListedFile(names, directory, name);
  if (!found || !found->facts.regular) return {};
  crc = WatchedFileDigests(found->path, found->facts, watcher, digests, names.folder());
  // Gone, or no regular file any more, since it was found.
  if (!digests.finished()) return {};
  return {ListedFileState::kGood, found->facts.size, std::move(found->path)};
}

EntryResult CheckEntry(SharedNameResolver& names, const std::string& directory,
                       const LineOutcome& entry, ReadWatcher* watcher, WorkPool* pool) {
  // A tree SFV made by sfvmake -r may name files deeper than a path may be long.
  if (directory.size() + entry.name.size() >= PATH_MAX) {
    return CheckLongEntry(names.folder(), directory, entry, watcher, pool);
  }
  const std::optional<ListedNameResolver::Found> found =
      FindListedFile(names, directory, entry.name);
  // The stat that found the file is the only one: the read takes its size.
  const FileFacts facts = found ? found->facts : FileFacts{};
  const std::uint64_t size = facts.size;
  const int folder = names.folder();
  const auto crc_of = [watcher, &facts, pool, folder](const std::string& file) {
    return WatchedFileCrc32(file, facts, watcher, pool, folder);
  };
  std::optional<std::string> path;
  if (found) path = std::move(found->path);
  ListedFileCheck check = CheckResolvedFile(std::move(path), entry, crc_of, folder);
  if (check.state == ListedFileState::kMissing) return {};
  return {check.state, size, std::move(check.path), check.crc};
}

}  // namespace zelvo
