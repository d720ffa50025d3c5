// Test helpers: temporary folders made on disk, and running a piece of code
// as the unprivileged user "nobody".
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);  // any kind of entry, links not followed
// Writes the file's pages out and drops them from the page cache, so that a
// read must come from the disk; false when the kernel refused. A file system
// in memory (tmpfs) keeps them all the same.
bool DropFromPageCache(const std::string& path);
// The names in a folder, sorted, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string& path);

// The ids of "nobody", when this process may take them (it runs as root).
struct UserIds {
  uid_t uid;
  gid_t gid;
};
std::optional<UserIds> UnprivilegedUser();

// Whether `user` can enter `path` (every folder on the way must let it pass).
bool CanReach(const UserIds& user, const std::string& path);

// Runs `body` in a child process that has become `user` and returns its exit
// status (or -1 when the child did not exit normally).
int RunAs(const UserIds& user, const std::function<int()>& body);

}  // namespace zelvo::testing
