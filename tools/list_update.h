// What sfvmake --update needs of an existing list: its form, where the lines
// of new files go, and the names it lists. Only an SFV and a list of one
// algorithm in the layout sfvmake writes are taken; any other is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelvo/digest.h"

namespace zelvo {

struct ListToUpdate {
  std::optional<DigestAlgorithm> algorithm;  // none: an SFV
  bool tagged = false;                       // "TAG (name) = digest" lines
  std::string line_end;                      // the list's own, from its first line end
  // Where new size/date lines go: just after the SFV's last one. None when it
  // has none (new files get none either).
  std::optional<std::size_t> size_dates_end;
  bool ends_with_line_end = true;  // false: the last line lacks its line end
  std::vector<std::string> names;  // each entry's name, as the checker reads it
};

// Reads `text`, the list named `file_name`. `wanted`: the algorithm -a gave,
// which settles a digest length that fits several. Returns the reason, for
// the console, when the list cannot be updated.
std::variant<ListToUpdate, std::string> ReadListToUpdate(
    std::string_view file_name, std::string_view text,
    std::optional<DigestAlgorithm> wanted = std::nullopt);

// The whole list at `path`, a regular file. Throws FileError.
std::string ReadListFile(const std::string& path);

}  // namespace zelvo
