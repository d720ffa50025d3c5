// Where a list writer's bytes go: a file put in place when it is complete
// (AtomicFileWriter) or a stream that takes them as they come (StreamWriter).
#pragma once

#include <string>
#include <string_view>

namespace zelvo {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Appends `bytes` as they are. Throws FileError.
  virtual void Write(std::string_view bytes) = 0;
  // Appends `line` and the line end (CR LF unless set otherwise). Throws FileError.
  void WriteLine(std::string_view line) {
    Write(line);
    Write(line_end_);
  }
  // The line end of WriteLine: "\r\n", "\n" (a digest list) or a list's own.
  void set_line_end(std::string_view end) { line_end_ = end; }
  std::string_view line_end() const { return line_end_; }

 private:
  std::string line_end_ = "\r\n";
};

}  // namespace zelvo
