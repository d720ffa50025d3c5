// Writes a man page from its template, with the lines that list algorithms
// and list names made from the digest registry and the table of list names
// (list_names.h): each @KEY@ in the template
// becomes the text below. Usage: zelvo_man_page TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "zelvo/digest_registry.h"
#include "zelvo/list_names.h"

namespace {

using zelvo::DigestInfo;
using zelvo::DigestRegistry;

// "a, b and c"
std::string Listed(const std::vector<std::string>& items, const std::string& last_joint) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? last_joint : ", ";
    text += items[i];
  }
  return text;
}

// One troff line that sets every item in bold: `.BR a ", " b " or " c ,`.
std::string BoldList(const std::vector<std::string>& items, const std::string& end) {
  std::string line = ".BR";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) line += i + 1 == items.size() ? " \" or \"" : " \", \"";
    line += " " + items[i];
  }
  return end.empty() ? line : line + " " + end;
}

// `text` with each '-' as troff's minus sign.
std::string Troff(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// sfvmake's -a values, a line each: `.BR md5 " (MD5, as " "md5sum" ),`.
std::string MakeAlgorithms() {
  std::string lines;
  const std::vector<const DigestInfo*> rows = zelvo::DigestRowsToList();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DigestInfo& row = *rows[i];
    const std::string end = i + 1 == rows.size() ? ");" : "),";
    if (i > 0) lines += '\n';
    if (row.family.name.empty()) {
      lines += ".BR " + std::string(row.name()) + " \" (" + std::string(row.title()) +
               ", as \" \"" + Troff(row.tool) + "\" " + end;
    } else {
      // `.BR blake2b\-N " (as " "b2sum \-l N" ", N = 8 to 504 in steps of 8),"`
      lines += ".BR " + Troff(row.family.name) + " \" (as \" \"" + Troff(row.family.tool) +
               "\" \", " + Troff(row.family.note) + end + "\"";
    }
  }
  return lines;
}

std::string Expansion(const std::string& key) {
  std::vector<std::string> titles, extensions, names;
  for (const DigestInfo* row : zelvo::DigestRowsToList()) {
    titles.push_back(row->family.name.empty() ? std::string(row->title()) : row->family.title);
  }
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) extensions.push_back(extension);
    for (const std::string& name : row.list_names) names.push_back(name);
  }
  if (key == "ALGORITHM_TITLES") return Listed(titles, " and ");
  if (key == "LIST_EXTENSIONS") return BoldList(extensions, ",");
  if (key == "LIST_NAMES") return BoldList(names, "");
  if (key == "MAKE_ALGORITHMS") return MakeAlgorithms();
  if (key == "RELEASE_LIST_NAMES") {
    // The names matched in the case shown: the ones releases give.
    std::vector<std::string> globs;
    for (const zelvo::ListNamePattern& row : zelvo::ChecksumListPatterns()) {
      if (!row.any_case && !row.needs_digest_line) globs.push_back(Troff(row.glob));
    }
    return BoldList(globs, ",");
  }
  throw std::runtime_error("no text for @" + key + "@");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zelvo_man_page TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::perror(argv[1]);
    return 1;
  }
  try {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      const std::size_t end = text.find('@', at + 1);
      if (end == std::string::npos) break;
      const std::string expansion = Expansion(text.substr(at + 1, end - at - 1));
      text.replace(at, end - at + 1, expansion);
      at += expansion.size();
    }
  } catch (const std::exception& error) {
    std::cerr << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
