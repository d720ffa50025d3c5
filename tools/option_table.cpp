/*
 * Lays out option rows as the text of --help and as a list of long names, with two helpers that
 * split text into words and wrap words into lines. The column of each option is built first, then
 * padded or broken so that its help starts at a fixed indent.
 */
#include "option_table.h"

namespace zelvo {
namespace {

// "  -r, --recursive", "      --tag", "  --help", "  -j, --jobs N".
std::string OptionColumn(const OptionText& option) {
  std::string column = "  ";
  if (!option.by_scanner) {
    // Four blanks take the place of "-r, ", keeping the long names aligned.
    column += option.letter != 0 ? std::string{'-', option.letter, ',', ' '} : "    ";
  }
  column += "--";
  column += option.name;
  if (!option.argument.empty()) {
    column += ' ';
    column += option.argument;
  }
  return column;
}

}  // namespace

std::string OptionHelpLines(std::span<const OptionText> options) {
  const std::string indent(kOptionHelpColumn, ' ');
  std::string lines;
  for (const OptionText& option : options) {
    if (!lines.empty()) lines += '\n';
    std::string column = OptionColumn(option);
    // At least two blanks must part option and help: "  -r, --recursive" has 17 characters, and 17
    // + 2 = 19 still fits; one more moves the help to its own line.
    if (column.size() + 2 > kOptionHelpColumn) {
      column += '\n';
      column += indent;
    } else {
      column.resize(kOptionHelpColumn, ' ');
    }
    lines += column;
    for (const char c : option.help) {
      lines += c;
      if (c == '\n') lines += indent;
    }
  }
  return lines;
}

std::vector<std::string> LongOptionNames(std::span<const OptionText> options) {
  std::vector<std::string> names;
  for (const OptionText& option : options) names.push_back("--" + std::string(option.name));
  return names;
}

std::string WrappedWords(const std::vector<std::string>& words, std::size_t width) {
  std::string text;
  std::size_t line = 0;  // the length of the last line so far
  for (const std::string& word : words) {
    if (line == 0 && text.empty()) {
      text = word;
      line = word.size();
    } else if (line + 1 + word.size() <= width) {
      text += ' ';
      text += word;
      line += 1 + word.size();
    } else {
      text += '\n';
      text += word;
      line = word.size();
    }
  }
  return text;
}

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    // A blank at the front gives no word, so "a  b" yields just "a" and "b"; with no blank left,
    // substr takes the whole rest.
    if (blank != 0) words.emplace_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return words;
}

}  // namespace zelvo
