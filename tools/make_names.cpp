/*
 * Turns arguments and given names into the ordered files of a flat list, with a path to open and a
 * name to write for each. AddArgument and AddName try a name as an existing file first, through
 * AddFile; masks are searched only for arguments. Existing files all pass through Add, which drops
 * temporary, left-out and repeated ones.
 */
#include "make_names.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "zelvo/atomic_file.h"
#include "zelvo/crc32.h"

namespace zelvo {

ListedFiles::ListedFiles(std::string list_directory, std::set<EntryKey> left_out)
    : list_directory_(std::move(list_directory)),
      left_out_(std::move(left_out)),
      paths_(list_directory_) {}

std::string ListedFiles::ListedName(const std::string& path) {
  if (list_directory_.empty() || path.starts_with('/')) return path;
  return paths_.PathOf(path);
}

void ListedFiles::Add(const std::string& directory, FoundEntry entry, std::string listed) {
  if (IsTemporaryName(entry.name)) return;
  auto folder = folder_keys_.find(directory);
  // The folder's key is looked up once and kept, even when there is none; files of such a folder
  // are not added. With the file's name put in, it becomes the file's key.
  if (folder == folder_keys_.end())
    folder = folder_keys_.emplace(directory, KeyOf(directory, "")).first;
  if (!folder->second) return;
  std::optional<EntryKey> key = folder->second;
  key->name = entry.name;
  if (left_out_.count(*key) != 0) return;
  if (!seen_.insert(std::move(*key)).second) return;
  std::string path = directory + entry.name;
  files_.push_back({std::move(path), std::move(listed), std::move(entry)});
}

// True means that the path is a regular file, not that it was added: Add may have dropped it.
// Callers rely on this, or a repeated file would be tried as a mask or recorded as missing.
bool ListedFiles::AddFile(const std::string& path, std::string listed) {
  const FileFacts facts = LookAtFile(path);
  if (!facts.regular) return false;
  PathParts parts = SplitPath(path);
  if (parts.name.empty()) return false;
  FoundEntry entry{std::move(parts.name), false, facts.size, static_cast<std::time_t>(facts.mtime)};
  Add(parts.directory, std::move(entry), std::move(listed));
  return true;
}

void ListedFiles::AddArgument(const std::string& argument) {
  if (argument.empty()) return;
  const bool absolute = argument.starts_with('/');
  const std::string in_list_folder = absolute ? argument : list_directory_ + argument;
  if (AddFile(in_list_folder, argument)) return;
  if (!absolute && !list_directory_.empty() && AddFile(argument, ListedName(argument))) return;

  const PathParts mask = SplitPath(argument);
  const std::string directory = absolute ? mask.directory : list_directory_ + mask.directory;
  std::vector<FoundEntry> found = SearchDirectory(directory, mask.name, SearchKinds::kRegularFiles);
  if (!found.empty() || absolute || list_directory_.empty() || mask.directory.empty()) {
    for (FoundEntry& entry : found) {
      std::string listed = mask.directory + entry.name;
      Add(directory, std::move(entry), std::move(listed));
    }
    return;
  }
  for (FoundEntry& entry : SearchDirectory(mask.directory, mask.name, SearchKinds::kRegularFiles)) {
    std::string listed = ListedName(mask.directory + entry.name);
    Add(mask.directory, std::move(entry), std::move(listed));
  }
}

void ListedFiles::AddName(const std::string& name) {
  if (name.empty()) return;
  if (AddFile(name, ListedName(name))) return;
  // Missing names skip Add and its check for repeats, so one given twice is recorded twice.
  ListedFile missing;
  missing.path = name;
  missing.listed = name;
  missing.missing = true;
  files_.push_back(std::move(missing));
}

}  // namespace zelvo
