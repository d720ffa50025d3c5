// An error reading or writing a file: carries errno and the path, so every
// program can report "I/O error N: <system text>: <path>".
#pragma once

#include <stdexcept>
#include <string>

namespace zelvo {

class FileError : public std::runtime_error {
 public:
  FileError(int error_number, std::string path);

  int error_number() const noexcept { return error_number_; }
  const std::string& path() const noexcept { return path_; }

 private:
  int error_number_;
  std::string path_;
};

// "I/O error 13: Permission denied: cd1.r00"
std::string DescribeFileError(int error_number, const std::string& path);

}  // namespace zelvo
