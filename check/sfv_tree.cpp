#include "zelvo/sfv_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "zelvo/ascii_case.h"
#include "zelvo/file_search.h"
#include "zelvo/list_names.h"
#include "zelvo/par2_index.h"

namespace zelvo {
namespace {

// Descriptors of the folders being walked that are kept open; deeper trees
// go back up through "..". At most a quarter of the process's limit, so the
// rest is left to the file readers.
std::size_t HeldFolderLimit() {
  constexpr std::size_t kMost = 64;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, kMost);
}
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct Entry {
  std::string name;
  bool is_folder;
  bool through_link = false;  // a link to a folder (followed with TreeRules::follow)
};

// "a/b/" as "a/b" in a report; "/" stays, and the current folder is ".".
std::string ReportedPath(const std::string& directory) {
  if (directory.empty()) return ".";
  return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// The folders and wanted files in the open folder `fd` (`shown` below the
// root) that `rules` keeps, sorted by name; the listing's buffer is freed
// before this returns. Throws FileError.
std::vector<Entry> ReadEntries(int fd, const std::string& directory, const std::string& shown,
                               const std::function<bool(std::string_view)>& wanted, WalkOrder order,
                               const TreeRules& rules) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw FileError(errno, ReportedPath(directory));
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    throw FileError(error, ReportedPath(directory));
  }
  std::vector<Entry> entries;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (IsExcluded(rules.excluded, shown + entry->d_name)) continue;
    unsigned char type = entry->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
      entries.push_back({std::string(name), true});
    } else if (type == DT_LNK && rules.follow && ::fstatat(fd, entry->d_name, &st, 0) == 0 &&
               S_ISDIR(st.st_mode)) {
      entries.push_back({std::string(name), true, true});
    } else if (wanted(name) &&
               // A regular file needs no stat here; a link counts as what it points to.
               (type == DT_REG ||
                (::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)))) {
      entries.push_back({std::string(name), false});
    }
  }
  ::closedir(dir);
  if (error != 0) throw FileError(error, ReportedPath(directory));
  const bool files_first = order == WalkOrder::kFilesFirst;
  std::sort(entries.begin(), entries.end(), [files_first](const Entry& a, const Entry& b) {
    if (files_first && a.is_folder != b.is_folder) return b.is_folder;
    return a.name < b.name;
  });
  entries.shrink_to_fit();
  return entries;
}

// Sets the kind of `list`, a file of the open folder `fd` whose name
// MatchListName takes: by its name where the name tells (an SFV, a digest
// list the registry names), else by its first lines. False when it is no
// list after all (a name that needs a digest line, without one). A file
// that cannot be read is judged by its name, its error reported by its check.
bool SetListKindInFolder(int fd, SfvToCheck& list) {
  SetKindByName(list);
  if (list.kind == ChecksumListKind::kPar2) return true;  // binary: its reader tells
  if (list.named_algorithm || EndsWithIgnoringCase(list.name, ".sfv")) return true;
  const ListNamePattern* pattern = MatchListName(list.name);
  const int file = ::openat(fd, list.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return pattern == nullptr || !pattern->needs_digest_line;
  // Enough for the comment header of any list; a longer one is judged by what it holds.
  constexpr std::size_t kHead = 64 * 1024;
  std::string head(kHead, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(file, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(file);
  head.resize(got);
  const ChecksumListFormat format = DetectChecksumList(list.name, head);
  list.kind = format.kind;
  list.wrapping = format.wrapping;
  return pattern == nullptr || !pattern->needs_digest_line ||
         format.kind == ChecksumListKind::kDigest;
}

// One folder on the way down.
struct Level {
  int fd = -1;                                           // -1 while released (see HeldFolderLimit)
  std::shared_ptr<const std::vector<SfvToCheck>> files;  // the wanted files, when asked for
  std::size_t next_file = 0;                             // in files
  dev_t device = 0;
  ino_t inode = 0;
  std::string directory;  // from the start directory, for reports
  std::string shown;      // below the root
  std::vector<Entry> entries;
  std::size_t next = 0;
  bool abandoned = false;     // could not be reopened: the rest is skipped
  bool through_link = false;  // entered through a link: its ".." is not the folder above
};

class TreeWalk {
 public:
  TreeWalk(const std::function<bool(std::string_view)>& wanted,
           const std::function<void(const SfvToCheck&)>& found,
           const std::function<void(const FileError&)>& unreadable, WalkOrder order,
           bool folder_lists, const TreeRules& rules)
      : wanted_(wanted),
        found_(found),
        unreadable_(unreadable),
        order_(order),
        folder_lists_(folder_lists),
        rules_(rules) {}
  ~TreeWalk() {
    for (const Level& level : levels_) {
      if (level.fd >= 0) ::close(level.fd);
    }
  }
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  void Run(int root_fd, const std::string& directory) {
    Enter(root_fd, directory, "", false);
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        Leave();
        continue;
      }
      const Entry& entry = level.entries[level.next++];
      if (!entry.is_folder) {
        SfvToCheck file{level.directory, entry.name, level.shown + entry.name, level.fd};
        if (level.files) {
          const SfvToCheck& listed = (*level.files)[level.next_file++];
          file.kind = listed.kind;
          file.named_algorithm = listed.named_algorithm;
          file.wrapping = listed.wrapping;
          file.folder_lists = level.files;
        }
        found_(file);
        continue;
      }
      const std::string directory = level.directory + entry.name + "/";
      // A folder is opened without following a link (one put in its place
      // since it was listed is passed over); a link listed as one to a folder
      // is followed, which it is only when the rules follow links.
      const int fd = ::openat(level.fd, entry.name.c_str(),
                              kFolderFlags | (entry.through_link ? 0 : O_NOFOLLOW));
      if (fd < 0) {
        if (errno != ELOOP && errno != ENOTDIR)
          unreadable_(FileError(errno, ReportedPath(directory)));
        continue;
      }
      Enter(fd, directory, level.shown + entry.name + "/", entry.through_link);
    }
  }

 private:
  // Takes over `fd`, lists it and makes it the folder being walked.
  void Enter(int fd, const std::string& directory, const std::string& shown, bool through_link) {
    Level level;
    level.fd = fd;
    level.directory = directory;
    level.shown = shown;
    level.through_link = through_link;
    struct stat st {};
    try {
      if (::fstat(fd, &st) != 0) throw FileError(errno, ReportedPath(directory));
      // Following links, a folder met again (a link to one above, a second
      // link to one) is passed over: no loop, no file twice.
      if (rules_.follow && !entered_.insert({st.st_dev, st.st_ino}).second) {
        ::close(fd);
        return;
      }
      level.entries = ReadEntries(fd, directory, shown, wanted_, order_, rules_);
    } catch (const FileError& error) {
      ::close(fd);
      unreadable_(error);
      return;
    }
    level.device = st.st_dev;
    level.inode = st.st_ino;
    if (folder_lists_) {
      auto files = std::make_shared<std::vector<SfvToCheck>>();
      std::vector<Entry> kept;
      for (Entry& entry : level.entries) {
        if (!entry.is_folder) {
          SfvToCheck list;
          list.name = entry.name;
          list.shown = entry.name;
          if (!SetListKindInFolder(fd, list)) continue;
          files->push_back(std::move(list));
        }
        kept.push_back(std::move(entry));
      }
      level.entries = std::move(kept);
      level.files = std::move(files);
    }
    levels_.push_back(std::move(level));
    if (levels_.size() - lowest_held_ > held_limit_) {
      ::close(levels_[lowest_held_].fd);
      levels_[lowest_held_++].fd = -1;
    }
  }

  // Done with the deepest folder: back to its parent, reopened through ".."
  // when its descriptor was released.
  void Leave() {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    if (!levels_.empty() && levels_.back().fd < 0 && !levels_.back().abandoned) {
      Level& parent = levels_.back();
      const int error = Reopen(parent, done);
      lowest_held_ = levels_.size() - 1;
      if (error != 0) {
        // The rest of these folders cannot be reached the way the walk came.
        for (std::size_t i = levels_.size(); i-- > 0 && levels_[i].fd < 0;) {
          unreadable_(FileError(error, ReportedPath(levels_[i].directory)));
          levels_[i].abandoned = true;
          levels_[i].next = levels_[i].entries.size();
        }
        lowest_held_ = levels_.size();
      }
    }
    if (done.fd >= 0) ::close(done.fd);
  }

  // Opens `parent` through ".." of its child, or by its path when the child
  // was entered through a link; 0 or the error.
  static int Reopen(Level& parent, const Level& child) {
    const int fd =
        child.through_link
            ? ::open(parent.directory.empty() ? "." : parent.directory.c_str(), kFolderFlags)
            : ::openat(child.fd, "..", kFolderFlags | O_NOFOLLOW);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && (st.st_dev != parent.device || st.st_ino != parent.inode)) {
      error = ESTALE;  // moved while the walk was below it
    }
    if (error != 0) {
      ::close(fd);
      return error;
    }
    parent.fd = fd;
    return 0;
  }

  const std::function<bool(std::string_view)>& wanted_;
  const std::function<void(const SfvToCheck&)>& found_;
  const std::function<void(const FileError&)>& unreadable_;
  const WalkOrder order_;
  const bool folder_lists_;
  const TreeRules& rules_;
  std::set<std::pair<dev_t, ino_t>> entered_;  // with rules_.follow: every folder entered
  const std::size_t held_limit_ = HeldFolderLimit();
  std::vector<Level> levels_;
  std::size_t lowest_held_ = 0;  // levels below it have released their descriptors
};

}  // namespace

void SetKindByName(SfvToCheck& list) {
  if (IsPar2IndexName(list.name)) {
    list.kind = ChecksumListKind::kPar2;
    return;
  }
  list.named_algorithm = AlgorithmOfListName(list.name);
  list.kind = list.named_algorithm ? ChecksumListKind::kDigest : ChecksumListKind::kSfv;
}

bool IsTreeListName(std::string_view name) {
  return MatchListName(name) != nullptr || IsPar2IndexName(name);
}

void SetKindByContent(SfvToCheck& list) {
  // A PAR2 file is binary: its name tells, and its reader says when it is none.
  if (IsPar2IndexName(list.name)) {
    SetKindByName(list);
    return;
  }
  try {
    const ChecksumListFormat format = DetectChecksumListFile(list.directory + list.name);
    list.kind = format.kind;
    list.named_algorithm = format.named_algorithm;
    list.wrapping = format.wrapping;
  } catch (const FileError&) {
    SetKindByName(list);
  }
}

void WalkChecksumTree(const std::string& root, const std::function<void(const SfvToCheck&)>& found,
                      const std::function<void(const FileError&)>& unreadable,
                      const TreeRules& rules) {
  // Each list's kind is set by the walk, from its folder's lists.
  // A name that needs a look inside passes here; the walk looks (SetListKindInFolder).
  WalkTree(root, IsTreeListName, found, unreadable, WalkOrder::kByName, true, rules);
}

void WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted,
              const std::function<void(const SfvToCheck&)>& found,
              const std::function<void(const FileError&)>& unreadable, WalkOrder order,
              bool folder_lists, const TreeRules& rules) {
  if (root.empty()) {
    unreadable(FileError(ENOENT, root));
    return;
  }
  // The current folder is shown and reported by bare names, as a plain run opens them.
  const bool current = root == "." || root == "./";
  const std::string directory = current ? std::string() : root.back() == '/' ? root : root + "/";
  // The root itself may be a link to a folder: the user named it.
  const int fd = ::open(current ? "." : root.c_str(), kFolderFlags);
  if (fd < 0) {
    unreadable(FileError(errno, ReportedPath(directory)));
    return;
  }
  TreeWalk(wanted, found, unreadable, order, folder_lists, rules).Run(fd, directory);
}

}  // namespace zelvo
