#include "zelvo/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "zelvo/ascii_case.h"
#include "zelvo/crc32.h"
#include "zelvo/file_error.h"
#include "zelvo/line_classifier.h"

namespace zelvo {
namespace {

std::string DirectoryOrCurrent(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Errors of a folder that is simply not there: it has no entries.
bool IsMissingFolder(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// Calls `visit(name, dir_fd)` for every entry of the directory (relative
// to the open folder `at`), "." and ".." only when `include_dots` is set. A
// folder that does not exist has no entries; one that cannot be read throws
// FileError.
template <typename Visit>
void ForEachName(int at, const std::string& directory, bool include_dots, Visit visit) {
  const std::string path = DirectoryOrCurrent(directory);
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, DirCloser> dir(fd >= 0 ? ::fdopendir(fd) : nullptr);
  if (!dir) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (IsMissingFolder(error)) return;
    throw FileError(error, path);
  }
  const int dir_fd = ::dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) throw FileError(errno, path);
      return;
    }
    const std::string_view name = entry->d_name;
    if (include_dots || (name != "." && name != "..")) visit(entry->d_name, dir_fd);
  }
}

// Calls `visit(name, stat)` for every entry that `wanted(name)` accepts;
// entries that cannot be looked at (dangling links, link cycles) are passed over.
template <typename Wanted, typename Visit>
void ForEachEntry(int at, const std::string& directory, bool include_dots, Wanted wanted,
                  Visit visit) {
  ForEachName(at, directory, include_dots, [&](const char* name, int dir_fd) {
    if (!wanted(std::string_view(name))) return;
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, 0) != 0) {
      if (errno == ENOENT || errno == ELOOP) return;
      // e.g. a folder that may be listed but not entered
      throw FileError(errno, DirectoryOrCurrent(directory));
    }
    visit(std::string_view(name), st);
  });
}

}  // namespace

bool MaskMatches(std::string_view mask, std::string_view name) {
  if (mask == "*.*") return true;
  // Greedy match with one backtrack point: the last '*' seen.
  std::size_t m = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || AsciiUpperChar(mask[m]) == AsciiUpperChar(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

PathParts SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

std::vector<FoundEntry> SearchDirectory(const std::string& directory, std::string_view mask,
                                        SearchKinds kinds, const std::vector<EntryKey>& left_out,
                                        std::vector<std::string>* every_name, int folder) {
  std::vector<FoundEntry> found;
  bool every_name_fits = every_name != nullptr;
  if (every_name != nullptr) every_name->clear();
  struct stat dir_stat {};
  if (::fstatat(folder, DirectoryOrCurrent(directory).c_str(), &dir_stat, 0) != 0) {
    if (IsMissingFolder(errno)) return found;
    throw FileError(errno, DirectoryOrCurrent(directory));
  }
  const bool include_directories = kinds == SearchKinds::kReadable;
  auto wanted = [&](std::string_view name) {
    if (every_name_fits && name != "." && name != "..") {
      every_name_fits = every_name->size() < kMostKnownNames;
      if (every_name_fits) every_name->emplace_back(name);
    }
    if (!MaskMatches(mask, name)) return false;
    const EntryKey key{dir_stat.st_dev, dir_stat.st_ino, std::string(name)};
    return std::find(left_out.begin(), left_out.end(), key) == left_out.end();
  };
  auto take = [&](std::string_view name, const struct stat& st) {
    const bool is_directory = S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(include_directories && is_directory)) return;
    found.push_back(
        {std::string(name), is_directory, static_cast<std::uint64_t>(st.st_size), st.st_mtime});
  };
  try {
    ForEachEntry(folder, directory, include_directories, wanted, take);
  } catch (const FileError& error) {
    every_name_fits = false;
    // A folder that may be entered but not listed (mode 0711) still yields a
    // plain name given exactly; a mask needs the listing.
    const bool plain_name = mask.find_first_of("*?") == std::string_view::npos;
    if (error.error_number() != EACCES || !plain_name || mask.empty() || !wanted(mask)) throw;
    struct stat st {};
    if (::fstatat(folder, (directory + std::string(mask)).c_str(), &st, 0) != 0) throw;
    take(mask, st);
  }
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  if (every_name != nullptr && !every_name_fits) every_name->clear();
  return found;
}

std::optional<EntryKey> KeyOf(const std::string& directory, std::string_view name, int folder) {
  struct stat dir_stat {};
  if (::fstatat(folder, DirectoryOrCurrent(directory).c_str(), &dir_stat, 0) != 0) {
    return std::nullopt;
  }
  return EntryKey{dir_stat.st_dev, dir_stat.st_ino, std::string(name)};
}

const ListedNameResolver::Folder& ListedNameResolver::IndexOf(const std::string& directory) {
  // The folder of the last name looked up again: a list names most of its
  // files in one folder, which is then looked at once, not once a name.
  if (last_folder_ != nullptr && directory == last_directory_) return *last_folder_;
  const Folder& folder = LookUpIndex(directory);
  last_directory_ = directory;
  last_folder_ = &folder;
  return folder;
}

const ListedNameResolver::Folder& ListedNameResolver::LookUpIndex(const std::string& directory) {
  // Folders are told apart by device and inode, not by how a line spells
  // them, so the memory held is bounded by the real folders, not by the file.
  static const Folder kNoFolder;
  const std::string path = DirectoryOrCurrent(directory);
  struct stat st {};
  if (::fstatat(folder_, path.c_str(), &st, 0) != 0) {
    if (IsMissingFolder(errno)) return kNoFolder;
    throw FileError(errno, path);
  }
  if (!S_ISDIR(st.st_mode)) return kNoFolder;
  const FolderKey key{st.st_dev, st.st_ino};
  const auto known = folders_.find(key);
  if (known != folders_.end()) return known->second;
  // The names first: the index is then made at its final size, without
  // growing and rehashing as the listing goes on. A search of this run may
  // have listed them already.
  std::vector<std::string> names;
  if (const auto listed = known_names_.find(key); listed != known_names_.end()) {
    names = std::move(listed->second);
    known_names_.erase(listed);
  } else {
    ForEachName(folder_, directory, false,
                [&](const char* entry, int) { names.emplace_back(entry); });
  }
  Folder folder;
  folder.reserve(names.size());
  for (std::string& name : names) folder[AsciiUpper(name)].push_back(std::move(name));
  for (auto& [upper, spelled] : folder) std::sort(spelled.begin(), spelled.end());
  return folders_.emplace(key, std::move(folder)).first->second;
}

void ListedNameResolver::Know(const std::string& directory, std::vector<std::string> names) {
  struct stat st {};
  if (names.empty() || ::fstatat(folder_, DirectoryOrCurrent(directory).c_str(), &st, 0) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return;
  }
  const FolderKey key{st.st_dev, st.st_ino};
  if (!folders_.contains(key)) known_names_.insert_or_assign(key, std::move(names));
}

std::vector<std::string> ListedNameSpellings(std::string_view name) {
  std::vector<std::string> spellings;
  auto add = [&spellings](std::string_view spelling) {
    if (spelling.empty()) return;
    spellings.emplace_back(spelling);
    if (spelling.find('\\') == std::string_view::npos) return;
    std::string slashed(spelling);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    spellings.push_back(std::move(slashed));
  };
  add(name);
  const std::size_t last = name.find_last_not_of(' ');
  if (last != std::string_view::npos && last + 1 < name.size()) add(name.substr(0, last + 1));
  return spellings;
}

std::optional<std::string> ListedNameResolver::Resolve(const std::string& directory,
                                                       std::string_view name) {
  std::optional<Found> found = Find(directory, name);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

namespace {

// No file name holds a NUL byte, and an empty name is no file.
bool CanNameAFile(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<ListedNameResolver::Found> ListedNameResolver::Find(const std::string& directory,
                                                                  std::string_view name) {
  if (std::optional<Found> found = FindAsItStands(directory, name, folder_)) return found;
  return FindOtherSpelling(directory, name);
}

std::optional<ListedNameResolver::Found> ListedNameResolver::FindAsItStands(
    const std::string& directory, std::string_view name, int folder) {
  if (!CanNameAFile(name)) return std::nullopt;
  // Most lines name their file exactly: one stat.
  std::string exact(name);
  if (!exact.starts_with('/')) exact.insert(0, directory);
  const FileFacts facts = LookAtFileAt(folder, exact);
  if (!facts.regular) return std::nullopt;
  return Found{std::move(exact), facts};
}

std::optional<ListedNameResolver::Found> ListedNameResolver::FindOtherSpelling(
    const std::string& directory, std::string_view name) {
  if (std::optional<Found> found = FindOtherExactSpelling(directory, name, folder_)) return found;
  for (const std::string& path : SpellingPaths(directory, name)) {
    if (std::optional<Found> found = FirstRegular(OtherCases(path), folder_)) return found;
  }
  return std::nullopt;
}

std::vector<std::string> ListedNameResolver::SpellingPaths(const std::string& directory,
                                                           std::string_view name) {
  if (!CanNameAFile(name)) return {};
  std::vector<std::string> paths = ListedNameSpellings(name);
  for (std::string& path : paths) {
    if (!path.starts_with('/')) path.insert(0, directory);
  }
  return paths;
}

std::optional<ListedNameResolver::Found> ListedNameResolver::FindOtherExactSpelling(
    const std::string& directory, std::string_view name, int folder) {
  if (!CanNameAFile(name)) return std::nullopt;
  std::vector<std::string> paths = SpellingPaths(directory, name);
  // The first, the name as it stands, is FindAsItStands.
  if (!paths.empty()) paths.erase(paths.begin());
  return FirstRegular(paths, folder);
}

std::vector<std::string> ListedNameResolver::OtherCases(const std::string& path) {
  const PathParts parts = SplitPath(path);
  if (parts.name.empty()) return {};
  return OtherCasesIn(IndexOf(parts.directory), parts);
}

std::vector<std::string> ListedNameResolver::OtherCasesIn(const Folder& folder,
                                                          const PathParts& path) {
  std::vector<std::string> candidates;
  const auto same = folder.find(AsciiUpper(path.name));
  if (same == folder.end()) return candidates;
  for (const std::string& candidate : same->second)
    candidates.push_back(path.directory + candidate);
  return candidates;
}

std::optional<ListedNameResolver::Found> ListedNameResolver::FirstRegular(
    std::span<const std::string> paths, int folder) {
  for (const std::string& path : paths) {
    const FileFacts facts = LookAtFileAt(folder, path);
    if (facts.regular) return Found{path, facts};
  }
  return std::nullopt;
}

}  // namespace zelvo
