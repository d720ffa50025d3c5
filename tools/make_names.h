// Which files sfvmake's arguments and --files-from names stand for, and the
// name each gets in the list: one that the list's readers find from the
// list's folder.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zelvo/file_search.h"
#include "zelvo/listed_path.h"

namespace zelvo {

struct ListedFile {
  std::string path;      // as opened, relative to the start folder (or absolute)
  std::string listed;    // its name in the list
  FoundEntry entry;      // its size and time; `entry.name` is the bare name
  bool missing = false;  // a given name that stands for no file (`path` is the name)
};

// Gathers the files of a flat list (no -r) in `list_directory` (a prefix as
// SplitPath gives it), in the order they are added. A file is listed once,
// however often it is named or matched; files whose key is in `left_out`
// and the writers' temporary files are never listed.
class ListedFiles {
 public:
  ListedFiles(std::string list_directory, std::set<EntryKey> left_out);

  // An argument that names an existing file from the list's folder is that
  // file, listed as the argument gives it (a leading "./" kept); else one
  // that names an existing file from the start folder (a path the shell
  // expanded) is that file, listed by its path from the list's folder
  // (absolute when the argument is). Any other argument is a mask, searched
  // in the list's folder; a mask with a folder part that matches nothing
  // there is searched from the start folder, as the shell would. Throws
  // FileError when a folder cannot be read.
  void AddArgument(const std::string& argument);
  // A name read from a file (--files-from): a path from the start folder,
  // never a mask. An empty name is passed over; one that stands for no
  // existing file is added as `missing`, in its place.
  void AddName(const std::string& name);

  const std::vector<ListedFile>& files() const { return files_; }

 private:
  // The name of `path` (from the start folder) in the list.
  std::string ListedName(const std::string& path);
  // Adds the existing regular file at `path`; false when it is none.
  bool AddFile(const std::string& path, std::string listed);
  void Add(const std::string& directory, FoundEntry entry, std::string listed);

  const std::string list_directory_;
  const std::set<EntryKey> left_out_;
  PathsFromFolder paths_;
  // Each folder's key (its name empty), looked up once.
  std::map<std::string, std::optional<EntryKey>> folder_keys_;
  std::set<EntryKey> seen_;
  std::vector<ListedFile> files_;
};

}  // namespace zelvo
