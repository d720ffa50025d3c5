// An error reading or writing a file: carries errno and the path, so every
// program can report "I/O error N: <system text>: <path>".
#pragma once

#include <stdexcept>
#include <string>

namespace zelvo {

class FileError : public std::runtime_error {
 public:
  FileError(int error_number, std::string path);

  // A read that ended before the size the file had when it was opened, or
  // went past it: EIO with a text of its own, so no partial read ever passes
  // for the file's checksum.
  static FileError ChangedWhileRead(std::string path);

  // A file that holds none of what its name promises (random bytes named as
  // a list of a binary form): EINVAL with `reason` as its text.
  static FileError NotOfItsForm(std::string path, std::string reason);

  // The same error for another way of naming the file (a shorter path to show).
  FileError WithPath(std::string path) const;

  int error_number() const noexcept { return error_number_; }
  const std::string& path() const noexcept { return path_; }
  // The text between the number and the path: the system's text, or the
  // error's own.
  const std::string& reason() const noexcept { return reason_; }

 private:
  FileError(int error_number, std::string reason, std::string path);

  int error_number_;
  std::string reason_;
  std::string path_;
};

// "I/O error 13: Permission denied: cd1.r00"
std::string DescribeFileError(int error_number, const std::string& path);

// The text of a read that did not match the file's size.
inline constexpr const char* kChangedWhileReadText = "the file changed while it was read";

}  // namespace zelvo
