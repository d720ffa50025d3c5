// The option table's --help lines and the word wrap of generated help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_table.h"

namespace zelvo {
namespace {

TEST(OptionTableTest, HelpLinesLayOutEachKindOfRow) {
  const std::vector<OptionText> options = {
      {'r', "recursive", "", "first line\nsecond line"},
      {'j', "jobs", "N", "threads"},
      {'a', "algorithm", "ALGO", "too long for the column"},
      {0, "status", "", "no letter"},
      {0, "", "", "end of options", true},
      {0, "help", "", "show this text", true},
  };
  EXPECT_EQ(OptionHelpLines(options),
            "  -r, --recursive  first line\n"
            "                   second line\n"
            "  -j, --jobs N     threads\n"
            "  -a, --algorithm ALGO\n"
            "                   too long for the column\n"
            "      --status     no letter\n"
            "  --               end of options\n"
            "  --help           show this text");
  EXPECT_EQ(LongOptionNames(options),
            (std::vector<std::string>{"--recursive", "--jobs", "--algorithm", "--status", "--",
                                      "--help"}));
}

TEST(OptionTableTest, WrapsWordsAtTheWidth) {
  struct Case {
    std::vector<std::string> words;
    std::size_t width;
    std::string text;
  };
  const Case cases[] = {
      {{}, 10, ""},
      {{"abc", "de"}, 6, "abc de"},
      {{"abc", "def"}, 6, "abc\ndef"},
      {{"abcdefgh", "x"}, 4, "abcdefgh\nx"},  // a word longer than a line stands alone
      {{"a (b c)", "d"}, 7, "a (b c)\nd"},    // a word may hold blanks
  };
  for (const Case& c : cases) EXPECT_EQ(WrappedWords(c.words, c.width), c.text);
  EXPECT_EQ(WordsOf(" two  words "), (std::vector<std::string>{"two", "words"}));
}

}  // namespace
}  // namespace zelvo
