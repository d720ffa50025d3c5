#include "zelvo/file_error.h"

#include <cstring>

namespace zelvo {

std::string DescribeFileError(int error_number, const std::string& path) {
  return "I/O error " + std::to_string(error_number) + ": " + std::strerror(error_number) + ": " +
         path;
}

FileError::FileError(int error_number, std::string path)
    : std::runtime_error(DescribeFileError(error_number, path)),
      error_number_(error_number),
      path_(std::move(path)) {}

}  // namespace zelvo
