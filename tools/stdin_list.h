// A checksum list given as "-": standard input, copied once to a file of its
// own that no folder names, so that it can be read more than once (its kind,
// its signature, its lines) whether it comes from a pipe, a terminal or a file.
#pragma once

#include <string>

namespace zelvo {

class StdinList {
 public:
  // Copies standard input to its end. Throws FileError.
  StdinList();
  ~StdinList();
  StdinList(const StdinList&) = delete;
  StdinList& operator=(const StdinList&) = delete;

  // A path that opens the copy from its start, for as long as this lives.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace zelvo
