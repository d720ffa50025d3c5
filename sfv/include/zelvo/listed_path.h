// How a list names a file that lies outside the folder a name is looked for
// in: by its path from the list's folder, so that every reader finds it.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zelvo {

// The path of the file at `path` (relative to the working directory, or
// absolute) from the folder `folder` (a prefix as SplitPath gives it; empty:
// the working directory): "cd1/x.bin", "../b/y.bin". Both folders are taken
// with their links followed, so ".." leads where the file system leads it.
// `path` as it stands when either folder cannot be resolved.
std::string PathFromFolder(const std::string& folder, const std::string& path);

// PathFromFolder for many paths from one folder: each folder is resolved once.
class PathsFromFolder {
 public:
  explicit PathsFromFolder(const std::string& folder);
  std::string PathOf(const std::string& path);

 private:
  std::optional<std::string> from_;
  std::map<std::string, std::optional<std::string>> resolved_;  // folder -> real path
};

}  // namespace zelvo
