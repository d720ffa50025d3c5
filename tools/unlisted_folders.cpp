/*
 * Walks a listed folder's path part by part, refusing one that is absolute, has an empty, "." or
 * ".." part, or, unless links are followed, passes through a non-folder.
 */
#include "unlisted_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zelvo {

bool IsUnlistedFolder(const std::string& directory, std::string_view folder, bool follow_links,
                      int at) {
  if (folder.empty() || folder.front() == '/') return false;
  std::string path = directory;
  for (std::string_view rest = folder; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    path.append(part);
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW reports a link as itself, so even one to a folder fails S_ISDIR.
    if (!follow_links && ::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(st.st_mode)) {
      return false;
    }
    path.push_back('/');
  }
  return true;
}

}  // namespace zelvo
