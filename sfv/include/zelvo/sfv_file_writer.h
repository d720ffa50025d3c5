// The lines of an SFV file in the order its writers put them: the header and
// its ";", the comment lines (a banner, the size/date lines), the ";" that
// ends them, then one entry line per file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "zelvo/text_sink.h"

namespace zelvo {

class SfvFileWriter {
 public:
  // Writes the header line of `generator`, dated now, and its ";".
  SfvFileWriter(TextSink& file, std::string_view generator);
  // Writes nothing yet: for lines added to an SFV that has its header.
  explicit SfvFileWriter(TextSink& file) : file_(file) {}

  // The size/date line of a file (its last-write time as listings show it).
  // The caller has made sure the name can stand in an SFV (NameFitsSfvLine).
  void SizeDate(std::uint64_t size, std::time_t last_write, std::string_view name);
  // The ";" after the comment lines.
  void EndComments();
  // "<name> <CRC>".
  void Entry(std::string_view name, std::uint32_t crc);

  TextSink& file() { return file_; }

 private:
  TextSink& file_;
};

}  // namespace zelvo
