// Where a list writer's bytes go: a file put in place when it is complete
// (AtomicFileWriter) or a stream that takes them as they come (StreamWriter).
#pragma once

#include <string_view>

namespace zelvo {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Appends `bytes` as they are. Throws FileError.
  virtual void Write(std::string_view bytes) = 0;
  // Appends `line` and CR LF. Throws FileError.
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
};

}  // namespace zelvo
