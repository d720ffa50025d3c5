// One table of SFV entry lines and the files they name, made on disk, that
// every reader must judge alike: absolute names, Windows folder separators,
// column-aligned lines, long UTF-8 names, names that are not UTF-8, and LF
// line ends that cannot be repaired.
#pragma once

#include <string>
#include <vector>

namespace zelvo::testing {

struct ReaderRow {
  std::string what;
  std::string target;  // the listed file, below the table's folder
  bool good;           // the verdict of every reader: good, else bad
};

struct ReaderSfv {
  std::string path;  // below the table's folder
  // The SFV lies in a folder that only its owner (root) may write, with LF
  // line ends: read by another user, it stands for an SFV on a read-only
  // medium that cannot be repaired.
  bool read_only_folder = false;
  std::vector<ReaderRow> rows;  // in the order of the SFV's entry lines
};

// Makes the files and SFV files of the table in `folder` (a path without a
// final "/"), every one readable by any user.
std::vector<ReaderSfv> MakeReaderTable(const std::string& folder);

}  // namespace zelvo::testing
