/*
 * Writes an SFV file line by line to a TextSink; the constructor writes the header, then callers
 * give the SizeDate comments, EndComments and the entries in that order, which nothing here
 * enforces.
 */
#include "zelvo/sfv_file_writer.h"

#include "zelvo/sfv_lines.h"

namespace zelvo {

SfvFileWriter::SfvFileWriter(TextSink& file, std::string_view generator) : file_(file) {
  file_.WriteLine(HeaderLine(generator, CurrentLocalDateTime()));
  file_.WriteLine(SeparatorLine());
}

void SfvFileWriter::SizeDate(std::uint64_t size, std::time_t last_write, std::string_view name) {
  file_.WriteLine(SizeDateLine(size, PackedFileTime(last_write), name));
}

void SfvFileWriter::EndComments() {
  file_.WriteLine(SeparatorLine());
}

void SfvFileWriter::Entry(std::string_view name, std::uint32_t crc) {
  file_.WriteLine(EntryLine(name, crc));
}

}  // namespace zelvo
