/*
 * Turns the text of a hashdeep list into digest entries, in two steps. The column header is parsed
 * once into an ordered column list, and each file line is then cut at its commas in that same
 * order, so a line can only be read with the columns of its own list. Both steps keep no state and
 * report a misfit as nullopt.
 */
#include "hashdeep_lines.h"

#include <charconv>

#include "hex_text.h"
#include "zelvo/ascii_case.h"

namespace zelvo {

namespace {

constexpr std::string_view kHeaderMark = "%%%% ";

}  // namespace

bool IsHashdeepHeader(std::string_view line) {
  return line.starts_with("%%%% HASHDEEP-");
}

std::optional<HashdeepColumns> HashdeepColumnsOf(std::string_view line) {
  // The version line begins with the same mark, so it has to be ruled out separately.
  if (!line.starts_with(kHeaderMark) || IsHashdeepHeader(line)) return std::nullopt;
  line.remove_prefix(kHeaderMark.size());
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  HashdeepColumns found;
  for (;;) {
    const std::size_t comma = line.find(',');
    const std::string_view name = line.substr(0, comma);
    if (comma == std::string_view::npos) {
      // The name is the last column.
      if (!SameIgnoringCase(name, "filename") || found.columns.empty()) return std::nullopt;
      return found;
    }
    HashdeepColumns::Column& column = found.columns.emplace_back();
    column.name.assign(name);
    column.is_size = SameIgnoringCase(name, "size");
    if (!column.is_size) column.algorithm = DigestFromName(name);
    line.remove_prefix(comma + 1);
  }
}

std::optional<DigestLine> ParseHashdeepLine(std::string_view line, const HashdeepColumns& columns) {
  DigestLine entry;
  entry.kind = DigestLineKind::kEntry;
  std::string not_computable;
  for (const HashdeepColumns::Column& column : columns.columns) {
    // Only one comma per column is consumed, so later ones stay in the name: under size,md5 the
    // line "5,HEX,a,b.txt" leaves "a,b.txt".
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(0, comma);
    line.remove_prefix(comma + 1);
    if (column.is_size) {
      std::uint64_t size = 0;
      const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), size);
      // The end test refuses trailing characters such as "12x"; an empty field, a sign or a value
      // beyond 64 bits fails too.
      if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
      entry.further.size = size;
      continue;
    }
    if (!hex_text::IsAllHex(field) || field.size() % 2 != 0) return std::nullopt;
    if (!column.algorithm) {
      if (!not_computable.empty()) not_computable += ", ";
      not_computable += column.name;
      continue;
    }
    // Two digits per byte: an MD5 field needs exactly 32.
    if (field.size() != 2 * DigestSize(*column.algorithm)) return std::nullopt;
    if (entry.algorithms.empty()) {
      entry.algorithms = {*column.algorithm};
      entry.digest = hex_text::HexBytes(field);
    } else {
      entry.further.digests.push_back({{*column.algorithm}, hex_text::HexBytes(field)});
    }
  }
  if (line.empty()) return std::nullopt;
  entry.name.assign(line);
  if (entry.algorithms.empty()) {
    // No digest at all (a "size,filename" header): nothing to check it by.
    if (not_computable.empty()) return std::nullopt;
    // Only digests this suite cannot compute (tiger, whirlpool).
    entry.kind = DigestLineKind::kNotSupported;
    entry.tag = not_computable;
    // Drops a size already stored, the only further check possible without a computable digest.
    entry.further = {};
  }
  return entry;
}

}  // namespace zelvo
