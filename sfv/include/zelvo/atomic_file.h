// Writes a file under a temporary name in the target folder and puts it in
// place in one rename when it is complete, so the real name never holds a
// half-written file and an older file stays as it was until then.
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

class AtomicFileWriter {
 public:
  // Creates the temporary file (new, never an existing one) beside `path`.
  // Throws FileError.
  explicit AtomicFileWriter(std::string path);
  // Abandons the file unless it was committed.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends `line` and CR LF. Throws FileError.
  void WriteLine(std::string_view line);
  // Appends `bytes` as they are (a line written in pieces). Throws FileError.
  void Write(std::string_view bytes);
  // Flushes the file to disk and renames it to the real name; an existing file
  // of that name keeps its permission bits. Throws FileError (the temporary
  // file is then removed).
  void Commit();
  // Removes the temporary file; the real name is left as it was.
  void Abandon() noexcept;

  const std::string& path() const { return path_; }
  // The temporary file's name within the target folder.
  const std::string& temp_name() const { return temp_name_; }

 private:
  void Flush();

  std::string path_;
  std::string temp_path_;
  std::string temp_name_;
  std::string buffer_;
  int fd_ = -1;
};

}  // namespace zelvo
