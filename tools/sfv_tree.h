// Finds the SFV files under a folder: depth first, each folder's entries in
// byte order, never through a symbolic link to a folder, at any depth.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/file_error.h"

namespace zelvo {

struct SfvToCheck {
  // Where the SFV and its listed names are: a prefix as SplitPath gives it,
  // from the start directory. In a tree walk it names the folder for reports
  // only (it may be longer than a path may be); `folder` is what is opened.
  std::string directory;
  std::string name;
  std::string shown;  // how "Processing SFV: " names it
  int folder = -1;    // tree walk: the SFV's folder, open while it is handed out
};

// Calls `found` for every regular file (or link to one) named "*.sfv" in any
// letter case under `root`, shown by its path below `root`, and `unreadable`
// for every folder that cannot be read, `root` included, then goes on. Each
// folder is opened within its parent's descriptor, so a folder swapped for a
// link during the walk is not followed; the walk holds a bounded number of
// descriptors and goes back up through "..", checking it reaches the folder
// it came from.
void WalkSfvTree(const std::string& root, const std::function<void(const SfvToCheck&)>& found,
                 const std::function<void(const FileError&)>& unreadable);

// In what order a folder's entries come.
enum class WalkOrder {
  kByName,      // files and subfolders together, in byte order of their names
  kFilesFirst,  // the files in byte order, then the subfolders in byte order
};

// The same walk for every regular file (or link to one) whose name `wanted`
// accepts. Only the listings of the folders from `root` down to the one being
// walked are held, so memory does not grow with the number of folders.
void WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted,
              const std::function<void(const SfvToCheck&)>& found,
              const std::function<void(const FileError&)>& unreadable,
              WalkOrder order = WalkOrder::kByName);

// The folders directly in `directory` (a prefix as SplitPath gives it), in byte
// order; links to folders are left out. Throws FileError.
std::vector<std::string> SubfolderNames(const std::string& directory);

}  // namespace zelvo
