/*
 * Defines sfvmake's options in one table and parses the command line by it. The help text, the
 * long names and the parser all draw on Table(), so a row added there reaches all of them. Options
 * with a value go through a Take function, which stores it or returns a reason for refusal; plain
 * switches name the member they set. ParseMakeOptions then refuses combinations that no single row
 * can judge.
 */
#include "make_options.h"

#include "option_table.h"
#include "tree_rule_options.h"

#include <optional>

#include "zelvo/ascii_case.h"

namespace zelvo {
namespace {

// Every value -a takes, for the refusal of any other (a family of lengths
// once: "blake2b-N").
std::string AlgorithmNames() {
  std::string names = "crc32";
  // A row with a family name stands for several digest lengths and is shown by that name; other
  // rows show their own.
  for (const DigestInfo* row : DigestRowsToList()) {
    names += ", ";
    names += row->family.name.empty() ? std::string(row->name()) : row->family.name;
  }
  return names;
}

std::string NeedsAlgorithm() {
  return "Option -a needs an algorithm (" + AlgorithmNames() + ")";
}

// Sets the list's algorithm from -a's value; the reason when it names none.
std::optional<std::string> TakeAlgorithm(MakeOptions& options,
                                         std::optional<std::string_view> value) {
  if (!value || value->empty()) return NeedsAlgorithm();
  // "-a crc32" leaves algorithm unset, just like no -a at all; this flag is what tells the two
  // apart.
  options.algorithm_given = true;
  if (AsciiLower(*value) == "crc32") {
    // Unset means an SFV, so crc32 also clears what an earlier -a may have stored.
    options.algorithm.reset();
  } else if (const std::optional<DigestAlgorithm> algorithm = DigestFromName(*value)) {
    options.algorithm = *algorithm;
  } else {
    return "Unknown algorithm: " + std::string(*value) + " (one of " + AlgorithmNames() + ")";
  }
  return std::nullopt;
}

// -a's help: every algorithm with the reference tool whose list it writes.
std::string AlgorithmHelp() {
  std::vector<std::string> words =
      WordsOf("write the list the reference tool writes, in place of the SFV:");
  for (const DigestInfo* row : DigestRowsToList()) {
    if (row->family.name.empty()) {
      // Name and tool go in as one element with a blank inside, while a family's longer text is
      // split into words that can be wrapped separately.
      words.push_back(std::string(row->name()) + " (" + row->tool + "),");
    } else {
      for (std::string& word :
           WordsOf(row->family.name + " (" + row->family.tool + ", " + row->family.note + "),")) {
        words.push_back(std::move(word));
      }
    }
  }
  // Every algorithm's text ends in a comma, so the last character of the last word is replaced to
  // close the list. A new form of entry must keep that final comma.
  words.back().back() = ';';
  for (std::string& word :
       WordsOf("no comment lines; crc32, the default, is the SFV; any letter case")) {
    words.push_back(std::move(word));
  }
  // The text wraps to the width left to the right of the help column.
  return WrappedWords(words, kHelpLineWidth - kOptionHelpColumn);
}

std::optional<std::string> TakeFilesFrom(MakeOptions& options,
                                         std::optional<std::string_view> value) {
  if (!value || value->empty())
    return std::string("Option --files-from needs a file (- for standard input)");
  // "-" is stored as it is, so whoever opens the file has to treat it as standard input.
  options.files_from = std::string(*value);
  return std::nullopt;
}

const std::vector<OptionRow<MakeOptions>>& Table() {
  using O = MakeOptions;
  // Built on the first call, including the algorithm help, and kept until the program ends, so the
  // returned reference stays valid. A row has either a member to set, a null member with a Take
  // function, or neither.
  static const std::vector<OptionRow<O>> rows = WithTreeRuleRows<O>({
      {{'r', "recursive", "",
        "list the matching files of every folder below the SFV's\n"
        "folder too, by their paths from there (masks without a\n"
        "folder part)"},
       &O::tree},
      {{'a', "algorithm", "ALGO", AlgorithmHelp()}, nullptr, TakeAlgorithm},
      {{0, "tag", "", "with -a: the tagged lines, \"SHA256 (name) = digest\""}, &O::tagged},
      {{0, "files-from", "FILE",
        "list the files named in FILE, one a line, each a path from\n"
        "the current folder (never a mask); - reads standard input"},
       nullptr,
       TakeFilesFrom},
      {{'0', "null", "", "with --files-from: names end with NUL, not a line end"},
       &O::null_ends_names},
      {{0, "update", "",
        "add to the existing LIST the files it does not name yet\n"
        "(masks: * when none; with -r, the whole tree); its lines\n"
        "stay as they are; the list's own algorithm"},
       &O::update},
      {{0, "", "", "end of options (for a name or mask that begins with '-')", true}},
      {{0, "help", "", "show this text", true}},
      {{0, "version", "", "show the title line", true}},
  });
  return rows;
}

}  // namespace

std::string_view MakeOptionsHelp() {
  // The string is static because the caller gets only a view of it.
  static const std::string help =
      "\nEach further argument is one more mask; an argument that names an existing\n"
      "file is that file. A file is listed by its path from the list's folder.\n"
      "A list named \"-\" goes to standard output, one whose path is a FIFO or a\n"
      "device into it, as it is made; messages then go to standard error.\n"
      "Options, anywhere before \"--\":\n" +
      OptionHelpLines(TextsOf<MakeOptions>(Table()));
  return help;
}

std::vector<std::string> MakeLongOptions() {
  return LongOptionNames(TextsOf<MakeOptions>(Table()));
}

std::vector<OptionText> MakeOptionTexts() {
  return TextsOf<MakeOptions>(Table());
}

// Returns the options, or the text of the first refusal. The table handles single options first;
// the checks after it compare options with each other and so need the whole command line read.
std::variant<MakeOptions, std::string> ParseMakeOptions(const std::vector<std::string>& args) {
  MakeOptions options;
  bool help = false;
  if (std::optional<std::string> refusal =
          ParseByTable<MakeOptions>(Table(), args, options, help)) {
    return *refusal;
  }
  // Help is answered before the combinations are checked, so "--tag --help" without -a is not
  // refused.
  if (help) return options;
  // This also refuses "-a crc32 --tag", since crc32 leaves the algorithm unset.
  if (options.tagged && !options.algorithm) {
    return std::string("--tag goes with -a and a digest algorithm: an SFV has no tagged lines");
  }
  if (std::optional<std::string> refusal = TreeRulesRefusal(options)) return *refusal;
  if (options.files_from && (options.tree || options.update)) {
    return std::string("--files-from names the files itself: not with -r or --update");
  }
  for (std::size_t i = 1; options.tree && i < options.arguments.size(); ++i) {
    if (options.arguments[i].find('/') != std::string::npos) {
      return "With -r a mask has no folder part: " + options.arguments[i];
    }
  }
  return options;
}

}  // namespace zelvo
