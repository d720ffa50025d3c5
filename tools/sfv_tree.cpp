/*
 * Finds the SFV files of a folder tree by recursion over path prefixes that are empty or end in
 * "/". WalkSfvTree turns the root into such a prefix, and Walk reads one folder at a time through
 * ReadFolder, then hands out files and descends in name order. A folder that fails to read is
 * reported and skipped, and its siblings are still walked.
 */
#include "sfv_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "zelvo/file_search.h"

namespace zelvo {
namespace {

constexpr std::string_view kSfvMask = "*.sfv";

struct Entry {
  std::string name;
  bool is_folder;
};

// "a/b/" as "a/b" in a report; "/" stays.
std::string WithoutEndSlash(const std::string& directory) {
  return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// The folders and SFV files in `directory`, sorted by name. Throws FileError
// when the folder cannot be read.
std::vector<Entry> ReadFolder(const std::string& directory) {
  const std::string path = directory.empty() ? std::string(".") : WithoutEndSlash(directory);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) throw FileError(errno, path);
  const int dir_fd = ::dirfd(dir);
  std::vector<Entry> entries;
  int error = 0;
  for (;;) {
    // A null from readdir means either the end or a failure; only errno, cleared before each call,
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat st {};
    // Some file systems leave the type unknown. The link itself is examined, so a link to a folder
    // is not descended into.
    if (type == DT_UNKNOWN) {
      if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
      entries.push_back({std::string(name), true});
    } else if (MaskMatches(kSfvMask, name) && ::fstatat(dir_fd, entry->d_name, &st, 0) == 0 &&
               S_ISREG(st.st_mode)) {
      entries.push_back({std::string(name), false});
    }
  }
  ::closedir(dir);
  // Thrown only after closedir, so the descriptor is not leaked.
  if (error != 0) throw FileError(error, path);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

void Walk(const std::string& directory, const std::string& shown,
          const std::function<void(const SfvToCheck&)>& found,
          const std::function<void(const FileError&)>& unreadable) {
  std::vector<Entry> entries;
  try {
    entries = ReadFolder(directory);
  } catch (const FileError& error) {
    unreadable(error);
    return;
  }
  for (const Entry& entry : entries) {
    if (entry.is_folder) {
      // From root "a", subfolder "b" gives directory "a/b/" and shown "b/".
      Walk(directory + entry.name + "/", shown + entry.name + "/", found, unreadable);
    } else {
      found({directory, entry.name, shown + entry.name});
    }
  }
}

}  // namespace

void WalkSfvTree(const std::string& root, const std::function<void(const SfvToCheck&)>& found,
                 const std::function<void(const FileError&)>& unreadable) {
  // An empty prefix means the current folder further down, so an empty root must stop here.
  if (root.empty()) {
    unreadable(FileError(ENOENT, root));
    return;
  }
  // The current folder is walked by bare names, as a plain run opens them.
  const bool current = root == "." || root == "./";
  Walk(current ? std::string() : root.back() == '/' ? root : root + "/", "", found, unreadable);
}

}  // namespace zelvo
