// Finds the checksum files (SFV and digest files) under a folder: depth
// first, each folder's entries in byte order, through a symbolic link to a
// folder only when the rules follow links (TreeRules), at any depth.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"
#include "zelvo/file_error.h"
#include "zelvo/tree_rules.h"

namespace zelvo {

struct SfvToCheck {
  // Where the SFV and its listed names are: a prefix as SplitPath gives it,
  // from the start directory. In a tree walk it names the folder for reports
  // only (it may be longer than a path may be); `folder` is what is opened.
  std::string directory;
  std::string name;
  std::string shown;  // how "Processing SFV: " names it
  int folder = -1;    // tree walk: the SFV's folder, open while it is handed out
  // Which reader the file needs, and the algorithm its name gives a digest file.
  ChecksumListKind kind = ChecksumListKind::kSfv;
  std::optional<DigestAlgorithm> named_algorithm = std::nullopt;
  // How the list's content wraps its lines (a clear-signed list), where its
  // content was looked at.
  ListWrapping wrapping = ListWrapping::kNone;
  // A digest list named by the user, kept apart from its files: a name not
  // found beside it is looked for in the current folder too, as coreutils
  // finds them. Never in a tree walk, never for an SFV.
  bool names_also_here = false;
  // Tree walk of checksum files: every checksum file of the folder (its name
  // and its kind, decided once, by its name), in the order they are handed
  // out (one list per folder, shared).
  std::shared_ptr<const std::vector<SfvToCheck>> folder_lists = nullptr;
};

// Sets the kind and named algorithm of `list` from its name alone.
void SetKindByName(SfvToCheck& list);
// A list a tree run checks, by its name: MatchListName, or a PAR2 index
// (IsPar2IndexName; its recovery volumes are none).
bool IsTreeListName(std::string_view name);
// Sets them from the file (DetectChecksumListFile). A file that cannot be
// read is judged by its name, so that its error is reported where a check of
// it would have reported it.
void SetKindByContent(SfvToCheck& list);

// Calls `found` for every regular file (or link to one) whose name
// IsTreeListName takes under `root` (one that needs a digest line only with
// one), shown by its path below `root`, its kind set by its name or, for the
// names that do not tell, by its first lines, `folder_lists` filled, and `unreadable`
// for every folder that cannot be read, `root` included, then goes on. Each
// folder is opened within its parent's descriptor, so a folder swapped for a
// link during the walk is not followed; the walk holds a bounded number of
// descriptors and goes back up through ".." (by the folder's path when it
// came through a link), checking it reaches the folder it came from. Files
// and folders `rules` excludes are passed over, a folder's whole tree with it.
void WalkChecksumTree(const std::string& root, const std::function<void(const SfvToCheck&)>& found,
                      const std::function<void(const FileError&)>& unreadable,
                      const TreeRules& rules = {});

// In what order a folder's entries come.
enum class WalkOrder {
  kByName,      // files and subfolders together, in byte order of their names
  kFilesFirst,  // the files in byte order, then the subfolders in byte order
};

// The same walk for every regular file (or link to one) whose name `wanted`
// accepts. Only the listings of the folders from `root` down to the one being
// walked are held, so memory does not grow with the number of folders. With
// `folder_lists`, each file found carries its folder's wanted files, with their
// kinds set by their names, and its own kind is taken from there.
void WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted,
              const std::function<void(const SfvToCheck&)>& found,
              const std::function<void(const FileError&)>& unreadable,
              WalkOrder order = WalkOrder::kByName, bool folder_lists = false,
              const TreeRules& rules = {});

}  // namespace zelvo
