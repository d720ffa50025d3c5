// What a tree walk (-r) leaves out, and whether it follows links to folders.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

struct TreeRules {
  // --exclude: globs (fnmatch with FNM_PATHNAME: '*' and '?' stop at '/').
  std::vector<std::string> excluded;
  // --follow: links to folders are walked, each folder (device and inode) once.
  bool follow = false;
};

// Whether one of `patterns` matches `path` (a file's or folder's path below
// the walk's root, "a/b/x.sfv", no '/' at the end) or its last part ("x.sfv").
bool IsExcluded(std::span<const std::string> patterns, std::string_view path);

}  // namespace zelvo
