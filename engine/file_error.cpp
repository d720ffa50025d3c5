#include "zelvo/file_error.h"

#include <cerrno>
#include <cstring>

namespace zelvo {
namespace {

std::string Describe(int error_number, const std::string& reason, const std::string& path) {
  return "I/O error " + std::to_string(error_number) + ": " + reason + ": " + path;
}

}  // namespace

std::string DescribeFileError(int error_number, const std::string& path) {
  return Describe(error_number, std::strerror(error_number), path);
}

FileError::FileError(int error_number, std::string path)
    : FileError(error_number, std::strerror(error_number), std::move(path)) {}

FileError::FileError(int error_number, std::string reason, std::string path)
    : std::runtime_error(Describe(error_number, reason, path)),
      error_number_(error_number),
      reason_(std::move(reason)),
      path_(std::move(path)) {}

FileError FileError::ChangedWhileRead(std::string path) {
  return FileError(EIO, kChangedWhileReadText, std::move(path));
}

FileError FileError::NotOfItsForm(std::string path, std::string reason) {
  return FileError(EINVAL, std::move(reason), std::move(path));
}

FileError FileError::WithPath(std::string path) const {
  return FileError(error_number_, reason_, std::move(path));
}

}  // namespace zelvo
