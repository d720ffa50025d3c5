// hashdeep's and md5deep -c's lists: a "%%%% HASHDEEP-1.0" line, a
// "%%%% size,md5,sha256,filename" line naming the columns, "## " comments,
// then one line per file: "SIZE,HEX,HEX,NAME" (the name may hold commas).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/digest_lines.h"

namespace zelvo {

// The columns of a hashdeep list, from its "%%%% " header.
struct HashdeepColumns {
  // One per column before the name: "size" (nullopt, `is_size`), an
  // algorithm of the registry, or one this suite cannot compute (tiger,
  // whirlpool: nullopt, its name kept).
  struct Column {
    bool is_size = false;
    std::optional<DigestAlgorithm> algorithm;
    std::string name;
  };
  std::vector<Column> columns;
};

// The first line of a hashdeep list ("%%%% HASHDEEP-1.0").
bool IsHashdeepHeader(std::string_view line);

// The columns a "%%%% size,md5,...,filename" line names; none for another line.
std::optional<HashdeepColumns> HashdeepColumnsOf(std::string_view line);

// One file's line: an entry whose first computable digest is its digest and
// the others and the size further checks; kNotSupported when no column can
// be computed; none when the line does not fit the columns.
std::optional<DigestLine> ParseHashdeepLine(std::string_view line, const HashdeepColumns& columns);

}  // namespace zelvo
