#include "zelvo/tree_rules.h"

#include <fnmatch.h>

#include <algorithm>

namespace zelvo {

bool IsExcluded(std::span<const std::string> patterns, std::string_view path) {
  if (patterns.empty()) return false;
  const std::string whole(path);
  const std::size_t slash = whole.rfind('/');
  const char* name = whole.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return ::fnmatch(pattern.c_str(), whole.c_str(), FNM_PATHNAME) == 0 ||
           ::fnmatch(pattern.c_str(), name, FNM_PATHNAME) == 0;
  });
}

}  // namespace zelvo
