/*
 * Rewrites a path so that it leads to the same file from another folder. Both folders are made
 * absolute with their links followed, their shared leading components are dropped, and "../" steps
 * replace what is left of the starting folder. The starting folder is resolved once, at
 * construction, and PathOf remembers each directory it resolves.
 */
#include "zelvo/listed_path.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "zelvo/file_search.h"

namespace zelvo {
namespace {

// The folder with its links followed, as an absolute path; none when it
// cannot be resolved.
std::optional<std::string> RealFolder(const std::string& folder) {
  // realpath fails on an empty string, so the current folder is spelled "."; the buffer it
  // allocates must go to free.
  const std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(folder.empty() ? "." : folder.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

std::string PathFromFolder(const std::string& folder, const std::string& path) {
  return PathsFromFolder(folder).PathOf(path);
}

PathsFromFolder::PathsFromFolder(const std::string& folder) : from_(RealFolder(folder)) {}

std::string PathsFromFolder::PathOf(const std::string& path) {
  const PathParts parts = SplitPath(path);
  // Failures are remembered too, so a directory that could not be resolved is not tried again by
  // this object.
  auto known = resolved_.find(parts.directory);
  if (known == resolved_.end()) {
    known = resolved_.emplace(parts.directory, RealFolder(parts.directory)).first;
  }
  const std::optional<std::string>& to = known->second;
  if (!from_ || !to) return path;
  const std::vector<std::string_view> a = Components(*from_);
  const std::vector<std::string_view> b = Components(*to);
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::string relative;
  // From /a/b to /a/c/d the common part is 1 component: one "../", then "c/d/", then the name.
  for (std::size_t i = common; i < a.size(); ++i) relative += "../";
  for (std::size_t i = common; i < b.size(); ++i) {
    relative += b[i];
    relative += '/';
  }
  return relative + parts.name;
}

}  // namespace zelvo
