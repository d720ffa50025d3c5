// Finds the SFV files under a folder: depth first, each folder's entries in
// byte order, never through a symbolic link to a folder.
#pragma once

#include <functional>
#include <string>

#include "zelvo/file_error.h"

namespace zelvo {

struct SfvToCheck {
  std::string directory;  // where the SFV and its listed names are: a prefix as SplitPath gives it
  std::string name;
  std::string shown;  // how "Processing SFV: " names it
};

// Calls `found` for every regular file (or link to one) named "*.sfv" in any
// letter case under `root`, shown by its path below `root`, and `unreadable`
// for every folder that cannot be read, `root` included, then goes on.
void WalkSfvTree(const std::string& root, const std::function<void(const SfvToCheck&)>& found,
                 const std::function<void(const FileError&)>& unreadable);

}  // namespace zelvo
