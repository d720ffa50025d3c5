// Writes a list straight to an open stream: standard output, a pipe, a
// terminal or another device. What was written stays written, so a run that
// fails half-way leaves the lines before the failure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zelvo/text_sink.h"

namespace zelvo {

class StreamWriter : public TextSink {
 public:
  // Writes to `fd`, which it closes at the end when `owned`; `shown` names
  // the stream in errors.
  StreamWriter(int fd, bool owned, std::string shown);
  // Writes what is left, errors unreported: the lines finished before a
  // failure.
  ~StreamWriter() override;
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Kept until 64 KiB are pending, as AtomicFileWriter keeps them.
  void Write(std::string_view bytes) override;
  // Writes everything pending. Throws FileError.
  void Flush();

 private:
  int fd_;
  bool owned_;
  std::string shown_;
  std::string buffer_;
};

// Opens the existing FIFO or device at `path` for a list, without waiting
// for a reader: a FIFO nobody reads fails with ENXIO rather than hanging.
// Throws FileError.
int OpenStreamForWriting(const std::string& path);

}  // namespace zelvo
