// The file-system helpers SFV writers and readers share: mask matching, the
// sorted directory search, and finding the file an SFV line names.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zelvo/crc32.h"

namespace zelvo {

// "*" matches any run of characters (also none), "?" one character, ASCII
// letters match regardless of case, and "*.*" matches every name.
bool MaskMatches(std::string_view mask, std::string_view name);

// A path split after its last '/': "a/b/x.sfv" gives "a/b/" and "x.sfv".
struct PathParts {
  std::string directory;  // empty, or ending in '/'
  std::string name;
};
PathParts SplitPath(std::string_view path);

enum class SearchKinds {
  kRegularFiles,  // regular files only (links followed)
  kReadable,      // regular files and directories, "." and ".." included;
                  // FIFOs, sockets and devices are left out
};

struct FoundEntry {
  std::string name;
  bool is_directory = false;
  std::uint64_t size = 0;
  std::time_t last_write = 0;
};

// Identifies one name in one directory, whatever path reached it.
struct EntryKey {
  dev_t device = 0;
  ino_t directory_inode = 0;
  std::string name;
  auto operator<=>(const EntryKey&) const = default;
};

// The directory's entries that match `mask`, sorted by byte order. `directory`
// is a prefix as SplitPath gives it (empty: the current directory). A
// directory that does not exist has no matches; one that cannot be read or
// entered throws FileError. Entries whose key is in `left_out` are not
// returned. A relative `directory` is found in the open folder `folder`.
// With `every_name`, the names of all the folder's entries ("." and ".."
// left out) are put there too, for a ListedNameResolver that may need them
// (ListedNameResolver::Know); it is left empty when the folder could not be
// listed whole or holds more than kMostKnownNames entries.
inline constexpr std::size_t kMostKnownNames = std::size_t{1} << 16;
std::vector<FoundEntry> SearchDirectory(const std::string& directory, std::string_view mask,
                                        SearchKinds kinds,
                                        const std::vector<EntryKey>& left_out = {},
                                        std::vector<std::string>* every_name = nullptr,
                                        int folder = AT_FDCWD);

// The key of `name` in `directory` (a prefix as SplitPath gives it), or none
// when the directory cannot be looked at (relative to the open folder `folder`).
std::optional<EntryKey> KeyOf(const std::string& directory, std::string_view name,
                              int folder = AT_FDCWD);

// The spellings of a listed name, in the order they are tried: the name as
// it stands; with "/" for every backslash (made on Windows); then, when it ends in
// blanks (a column-aligned line), the same two without them. Each spelling is
// a path relative to the SFV's folder, or as given when it starts with "/".
std::vector<std::string> ListedNameSpellings(std::string_view name);

// Finds the files listed names stand for. A folder is listed once, the first
// time a name in it is not found as it stands, and later names in another
// letter case are looked up in that index. Files added to a folder after it
// was listed are found only under their exact names. The folder of the last
// lookup is known again by its spelling: a caller that changes the working
// folder between lookups of relative names calls Forget first.
// Relative names resolve in the resolver's folder: an open folder's
// descriptor, or AT_FDCWD for the working directory; the static steps take it
// as `folder`.
class ListedNameResolver {
 public:
  // Relative names resolve in the open folder `folder` from now on; the
  // folders listed so far are dropped.
  void SetFolder(int folder) {
    Forget();
    folder_ = folder;
  }
  int folder() const { return folder_; }
  // The file found and what its existence test saw (its size for the read).
  struct Found {
    std::string path;
    FileFacts facts;
  };
  // The path of the existing regular file a listed name stands for: the
  // first spelling (ListedNameSpellings) that names one, resolved in
  // `directory` (a prefix as SplitPath gives it); else the first spelling
  // that matches a name in its folder in another ASCII letter case (the first
  // such name in byte order). None when no such file exists. Throws FileError
  // when a folder must be listed and cannot be read.
  std::optional<std::string> Resolve(const std::string& directory, std::string_view name);
  // Resolve, with the stat that found the file: the name as it stands costs
  // one stat, and the other spellings and letter cases are looked up only
  // when it names no regular file.
  std::optional<Found> Find(const std::string& directory, std::string_view name);
  // The two steps of Find. The first keeps no state: threads may take it at
  // once. The second runs only when the first found nothing.
  static std::optional<Found> FindAsItStands(const std::string& directory, std::string_view name,
                                             int folder = AT_FDCWD);
  std::optional<Found> FindOtherSpelling(const std::string& directory, std::string_view name);
  // The steps of FindOtherSpelling, for threads that share a resolver: the
  // other spellings as they stand; then for each spelling path in turn the
  // paths of its other letter cases from its folder's index (the only step
  // that keeps state) and the first of those that is a regular file.
  static std::optional<Found> FindOtherExactSpelling(const std::string& directory,
                                                     std::string_view name, int folder = AT_FDCWD);
  static std::vector<std::string> SpellingPaths(const std::string& directory,
                                                std::string_view name);
  std::vector<std::string> OtherCases(const std::string& path);
  static std::optional<Found> FirstRegular(std::span<const std::string> paths,
                                           int folder = AT_FDCWD);

  // Upper-cased name -> the folder's names of that spelling, in byte order.
  using Folder = std::unordered_map<std::string, std::vector<std::string>>;
  // The index of the folder `directory` (a prefix as SplitPath gives it),
  // listed the first time; it stays put until Forget. Throws FileError when
  // the folder cannot be read.
  const Folder& IndexOf(const std::string& directory);
  // OtherCases of `path` (split by SplitPath) in its folder's index.
  static std::vector<std::string> OtherCasesIn(const Folder& folder, const PathParts& path);
  // The names of the folder `directory` holds, as a search just listed them:
  // its index is made from them, when one is needed, instead of listing the
  // folder again.
  void Know(const std::string& directory, std::vector<std::string> names);
  // Drops every folder's index (the memory a long run would otherwise keep).
  void Forget() {
    folders_.clear();
    known_names_.clear();
    last_folder_ = nullptr;
  }

 private:
  using FolderKey = std::pair<dev_t, ino_t>;
  const Folder& LookUpIndex(const std::string& directory);

  int folder_ = AT_FDCWD;
  std::map<FolderKey, Folder> folders_;
  std::map<FolderKey, std::vector<std::string>> known_names_;  // not made into an index yet
  std::string last_directory_;  // as spelled; its index is last_folder_
  const Folder* last_folder_ = nullptr;
};

}  // namespace zelvo
