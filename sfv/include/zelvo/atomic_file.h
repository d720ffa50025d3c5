// Writes a file under a temporary name in the target folder and puts it in
// place in one rename when it is complete, so the real name never holds a
// half-written file and an older file stays as it was until then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zelvo/text_sink.h"

namespace zelvo {

// The writer keeps this many bytes before it writes them: one write per
// 64 KiB, as the console does.
inline constexpr std::size_t kAtomicFileFlushSize = 65536;

// Whether `name` has the form of the writer's temporary files, whichever run
// made it; searches for files to list leave such names out.
bool IsTemporaryName(std::string_view name);

// A new file under a temporary name of the writers' form (IsTemporaryName)
// in `directory` (a prefix as SplitPath gives it), created with O_EXCL and
// links not followed: never a file that stood there before.
struct TemporaryFile {
  int fd = -1;  // open for writing; the caller closes it
  std::string name;
  std::string path;
};
// Throws FileError naming `for_path` when no such file can be made.
TemporaryFile CreateTemporaryFile(const std::string& directory, unsigned mode,
                                  const std::string& for_path);

class AtomicFileWriter : public TextSink {
 public:
  // Creates the temporary file (new, never an existing one) beside `path`, or
  // beside the file a symbolic link at `path` ends in, so the link stays a
  // link. Throws FileError at once when the file could not be put in place:
  // what stands at the name is a folder (EISDIR), another non-regular file
  // (EEXIST) or a file this process may not write (EACCES), or the name or
  // its folder is unusable.
  explicit AtomicFileWriter(std::string path);
  // Abandons the file unless it was committed.
  ~AtomicFileWriter() override;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends `bytes` as they are (a line written in pieces). Throws FileError.
  void Write(std::string_view bytes) override;
  // Flushes the file to disk and renames it to the real name; the file it
  // replaces passes on its permission bits and, where the process may set
  // them, its owner and group. Throws FileError (the temporary
  // file is then removed).
  void Commit();
  // Removes the temporary file; the real name is left as it was.
  void Abandon() noexcept;

  const std::string& path() const { return path_; }
  // The file the rename replaces: `path()` with symbolic links followed.
  const std::string& target() const { return target_; }
  // The temporary file's name within the target folder.
  const std::string& temp_name() const { return temp_name_; }
  // The temporary file's path; empty once it was renamed or removed.
  const std::string& temp_path() const { return temp_path_; }

 private:
  void Flush();

  std::string path_;
  std::string target_;  // `path_` with symbolic links followed
  std::string temp_path_;
  std::string temp_name_;
  std::string buffer_;
  int fd_ = -1;
};

}  // namespace zelvo
