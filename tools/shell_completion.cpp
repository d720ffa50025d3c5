/*
 * Turns a tool's option table into completion scripts for bash, zsh and fish, each returned as one
 * string of shell code. The three builders share helpers: OptionsOf drops the row without a name,
 * ShellQuoted and ShellGlob fit text to bash and zsh, and FishQuoted and FishRegex do the same for
 * fish. Each script offers option names, values chosen by the option's argument kind (ALGO, FILE
 * or other), and for plain arguments folders after the recursive option, otherwise files or lists
 * by name. Nothing is kept between calls, so the builders may run in any order.
 */
#include "shell_completion.h"

#include <string_view>

namespace zelvo {
namespace {

// The option's help on one line.
std::string OneLine(const OptionText& option) {
  std::string line;
  for (const char c : option.help) line += c == '\n' ? ' ' : c;
  return line;
}

bool TakesArgument(const OptionText& option) {
  return !option.argument.empty();
}

// The rows that are options ("--" itself left out).
std::vector<OptionText> OptionsOf(const CompletedTool& tool) {
  std::vector<OptionText> options;
  for (const OptionText& option : tool.options) {
    if (!option.name.empty()) options.push_back(option);
  }
  return options;
}

std::string Joined(const std::vector<std::string>& words, std::string_view joint) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += joint;
    text += word;
  }
  return text;
}

// `text` in single quotes for a POSIX shell (and zsh).
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The letters whose option takes an argument: in a group ("-rj4") the rest
// after one of them is its value.
std::string ValueLetters(const CompletedTool& tool) {
  std::string letters;
  for (const OptionText& option : tool.options) {
    if (option.letter != 0 && TakesArgument(option)) letters += option.letter;
  }
  return letters;
}

// "-r" and "--recursive", when the tool has them.
const OptionText* Recursive(const CompletedTool& tool) {
  // The result points into tool.options, so it is valid only while the tool lives and that vector
  // is unchanged.
  if (!tool.recursive_takes_folders) return nullptr;
  for (const OptionText& option : tool.options) {
    if (option.name == "recursive") return &option;
  }
  return nullptr;
}

// The words that name the option: "-j --jobs".
std::vector<std::string> Spellings(const OptionText& option) {
  std::vector<std::string> words;
  if (option.letter != 0) words.push_back(std::string("-") + option.letter);
  words.push_back("--" + std::string(option.name));
  return words;
}

// A list-name pattern as a bash or zsh glob: '*' as it is, a letter matched
// in any case as "[sS]" when the pattern takes any case, and any character
// that a glob or the shell could take as more than itself escaped.
std::string ShellGlob(const ListNamePattern& pattern) {
  std::string glob;
  for (const char c : pattern.glob) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && pattern.any_case) {
      // Bit 0x20 is the only difference between the cases of an ASCII letter: 'S' (0x53) gives 's'
      // (0x73) and back, so either case yields "[sS]".
      const char lower = static_cast<char>(c | 0x20);
      glob += std::string("[") + lower + static_cast<char>(lower & ~0x20) + "]";
    } else if (c == '*' || letter || (c >= '0' && c <= '9') ||
               std::string_view("._-+,@%=").find(c) != std::string_view::npos) {
      glob += c;
    } else {
      glob += std::string("\\") + c;
    }
  }
  return glob;
}

std::vector<std::string> ShellGlobs(const std::vector<ListNamePattern>& patterns) {
  std::vector<std::string> globs;
  for (const ListNamePattern& pattern : patterns) globs.push_back(ShellGlob(pattern));
  return globs;
}

std::string Header(const CompletedTool& tool, std::string_view shell) {
  return "# " + std::string(shell) + " completion for " + tool.name +
         ", made from its option table at build time.\n";
}

}  // namespace

std::string BashCompletion(const CompletedTool& tool) {
  const std::string function = "_zelvo_" + tool.name;
  std::vector<std::string> words;
  std::vector<std::string> algorithm_options, file_options, value_options;
  for (const OptionText& option : OptionsOf(tool)) {
    for (const std::string& word : Spellings(option)) {
      words.push_back(word);
      // A flag is only a word to offer; an option with an argument also goes into the list that
      // decides what follows it.
      if (!TakesArgument(option)) continue;
      if (option.argument == "ALGO") {
        algorithm_options.push_back(word);
      } else if (option.argument == "FILE") {
        file_options.push_back(word);
      } else {
        value_options.push_back(word);
      }
    }
  }
  // OptionsOf left out the row without a name, so "--" is added by hand to be offered too.
  words.push_back("--");
  std::string text = Header(tool, "bash");
  text += function + "()\n{\n";
  text += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n";
  text += "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
  text += "    # \"--option=value\": bash splits the word at '='.\n";
  // For "--jobs=4" bash holds the words "--jobs", "=" and "4". With the cursor right after '=' the
  // current word is "=" and is emptied; with it on "4" the option is two words back. Either way
  // prev ends as "--jobs", which the case below matches.
  text += "    if [[ $cur == = ]]; then\n        prev=${COMP_WORDS[COMP_CWORD - 1]} cur=\n";
  text += "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n";
  text += "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n    fi\n";
  text += "    local i word names_only= recursive=\n";
  text += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
  text += "        word=${COMP_WORDS[i]}\n";
  // The break comes before the test that sets names_only, so the loop stops at the word after "--"
  // and a file named "-r" there does not count as the option.
  text += "        [[ -n $names_only ]] && break\n";
  text += "        [[ $word == -- ]] && names_only=1\n";
  if (const OptionText* recursive = Recursive(tool)) {
    const std::string letters = ValueLetters(tool);
    // With 'j' as the only value letter the pattern is ^-[^-j]*r: "-qr" and "-rj4" match, "-jr"
    // does not because its 'r' is the value of -j, and a second '-' keeps long options out.
    text += "        [[ $word == --" + std::string(recursive->name) + " || $word =~ ^-[^-" +
            letters + "]*" + std::string(1, recursive->letter) + " ]] && recursive=1\n";
  }
  text += "    done\n";
  // After "--" neither option names nor option values are offered, only the arguments below.
  text += "    if [[ -z $names_only ]]; then\n";
  text += "        case $prev in\n";
  if (!algorithm_options.empty()) {
    std::vector<std::string> algorithms;
    for (const std::string& name : tool.algorithms) algorithms.push_back(name);
    text += "            " + Joined(algorithm_options, "|") + ")\n";
    text += "                COMPREPLY=($(compgen -W " + ShellQuoted(Joined(algorithms, " ")) +
            " -- \"$cur\"))\n                return ;;\n";
  }
  if (!file_options.empty()) {
    text += "            " + Joined(file_options, "|") + ")\n";
    text += "                compopt -o filenames 2>/dev/null\n";
    text += "                COMPREPLY=($(compgen -f -- \"$cur\"))\n                return ;;\n";
  }
  if (!value_options.empty()) {
    // Returns with nothing to offer: a value such as a number cannot be guessed, and going on
    // would offer file names for it.
    text += "            " + Joined(value_options, "|") + ")\n                return ;;\n";
  }
  text += "        esac\n";
  text += "        if [[ $cur == -* ]]; then\n";
  text += "            COMPREPLY=($(compgen -W " + ShellQuoted(Joined(words, " ")) +
          " -- \"$cur\"))\n            return\n        fi\n    fi\n";
  text += "    compopt -o filenames 2>/dev/null\n";
  // Placed after the option tests, so that options still complete once -r is given and only the
  // plain arguments are narrowed to folders.
  if (Recursive(tool) != nullptr) {
    text += "    if [[ -n $recursive ]]; then\n";
    text += "        COMPREPLY=($(compgen -d -- \"$cur\"))\n        return\n    fi\n";
  }
  if (tool.list_patterns.empty()) {
    text += "    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
  } else {
    text += "    # Folders, and the lists by their names.\n";
    text += "    local path\n";
    text += "    COMPREPLY=()\n";
    // Reading whole lines keeps a name with spaces in one piece; IFS= keeps blanks at its ends and
    // -r its backslashes.
    text += "    while IFS= read -r path; do\n";
    text += "        if [[ -d $path ]]; then\n            COMPREPLY+=(\"$path\")\n";
    text += "            continue\n        fi\n";
    // The patterns are for names alone, so the folder part is cut first: "lists/a.sfv" is tested
    // as "a.sfv".
    text += "        case ${path##*/} in\n";
    text += "            " + Joined(ShellGlobs(tool.list_patterns), " | ") + ")\n";
    text += "                COMPREPLY+=(\"$path\") ;;\n";
    text += "        esac\n";
    // Process substitution keeps the loop in the current shell; in a pipe it would run in a
    // subshell and what it adds to COMPREPLY would be lost.
    text += "    done < <(compgen -f -- \"$cur\")\n";
  }
  text += "}\n";
  text += "complete -F " + function + " " + tool.name + "\n";
  return text;
}

namespace {

// An option's explanation for _arguments: "[...]" with its brackets and
// backslashes escaped.
std::string ZshExplanation(const OptionText& option) {
  std::string text = "[";
  for (const char c : OneLine(option)) {
    // The colon is escaped as well, since _arguments separates the fields of a specification with
    // it.
    if (c == '[' || c == ']' || c == '\\' || c == ':') text += '\\';
    text += c;
  }
  return text + "]";
}

}  // namespace

std::string ZshCompletion(const CompletedTool& tool) {
  // The #compdef tag must be on the first line for compinit to find it, so the header comes
  // second.
  std::string text = "#compdef " + tool.name + "\n" + Header(tool, "zsh");
  text += "local state line\ntypeset -A opt_args\n";
  text += "_arguments -s -S \\\n";
  for (const OptionText& option : OptionsOf(tool)) {
    std::string action;
    if (TakesArgument(option)) {
      // The action follows the argument's name after a colon, as in ":FILE:_files".
      action = ":" + std::string(option.argument) + ":";
      if (option.argument == "ALGO") {
        action += "(" + Joined(tool.algorithms, " ") + ")";
      } else if (option.argument == "FILE") {
        action += "_files";
      } else {
        // A single space as the action tells _arguments that a value is needed but that there are
        // no matches to offer.
        action += " ";
      }
    }
    // --help and --version stand alone; an option that takes a value may be repeated.
    std::string exclusion = option.by_scanner ? "(- *)" : TakesArgument(option) ? "*" : "";
    const std::string explanation = ZshExplanation(option) + action;
    if (option.letter != 0) {
      const std::string suffix = TakesArgument(option) ? "+" : "";
      const std::string long_suffix = TakesArgument(option) ? "=" : "";
      // The braces stay outside the quotes so that zsh expands them into one specification for
      // each spelling: '*'{-j+,--jobs=}'[...]:N: '. The '+' lets the value follow the letter in
      // the same word or come as the next one; '=' does so for the long name.
      text += "  " + ShellQuoted(exclusion) + "{-" + std::string(1, option.letter) + suffix +
              ",--" + std::string(option.name) + long_suffix + "}" + ShellQuoted(explanation) +
              " \\\n";
    } else {
      const std::string long_suffix = TakesArgument(option) ? "=" : "";
      // With one spelling there is nothing to expand, so the whole specification is a single
      // quoted word.
      text += "  " +
              ShellQuoted(exclusion + "--" + std::string(option.name) + long_suffix + explanation) +
              " \\\n";
    }
  }
  text += "  '*:argument:->arguments' && return 0\n";
  text += "case $state in\n  arguments)\n";
  if (const OptionText* recursive = Recursive(tool)) {
    const std::string letters = ValueLetters(tool);
    // The (I) subscript gives the index of the last matching word, or 0 for none, so the test
    // holds once the option was typed. In this glob '#' repeats the bracket as '*' does in the
    // bash expression, and the closing '*' admits the rest of a group such as "-rj4".
    text += "    if (( ${words[(I)(--" + std::string(recursive->name) + "|-[^-" + letters + "]#" +
            std::string(1, recursive->letter) + "*)]} )); then\n";
    text += "      _files -/\n      return\n    fi\n";
  }
  if (tool.list_patterns.empty()) {
    text += "    _files\n";
  } else {
    // The qualifier (-.) keeps regular files and links to them.
    text += "    _files -g " +
            ShellQuoted("(" + Joined(ShellGlobs(tool.list_patterns), "|") + ")(-.)") + "\n";
  }
  text += "    ;;\nesac\n";
  return text;
}

namespace {

// `text` in single quotes for fish.
std::string FishQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Inside single quotes fish takes a backslash as an escape only before a quote or another
    // backslash, so just these two need one.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// A list-name glob as a regular expression: '*' as ".*", any other
// character but a letter or digit escaped.
std::string FishRegex(std::string_view glob) {
  std::string expression;
  for (const char c : glob) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == '*') {
      expression += ".*";
    } else {
      // The dot of "*.sfv" must match only a dot, so the result is ".*\.sfv".
      if (!plain) expression += '\\';
      expression += c;
    }
  }
  return expression;
}

}  // namespace

std::string FishCompletion(const CompletedTool& tool) {
  const std::string command = "complete -c " + tool.name;
  std::string text = Header(tool, "fish");
  // The arguments are completed below, not as any file.
  text += command + " -f\n";
  for (const OptionText& option : OptionsOf(tool)) {
    std::string line = command;
    if (option.letter != 0) line += " -s " + std::string(1, option.letter);
    line += " -l " + std::string(option.name);
    if (option.argument == "ALGO") {
      // The values on a line of their own, before the option's: so they come
      // without the option's description, which stays the option's.
      text += line + " -x -a " + FishQuoted(Joined(tool.algorithms, " ")) + "\n";
      line += " -x";
    } else if (option.argument == "FILE") {
      // The command's -f turned file names off, so -F has to bring them back for this option.
      line += " -r -F";
    } else if (TakesArgument(option)) {
      line += " -x";
    }
    text += line + " -d " + FishQuoted(OneLine(option)) + "\n";
  }
  const OptionText* recursive = Recursive(tool);
  // Stays empty without a recursive option; otherwise it is the condition used as it stands for
  // folders and with "not" for the rest, so the two never both apply.
  std::string seen_recursive;
  if (recursive != nullptr) {
    seen_recursive = "__fish_seen_argument -s " + std::string(1, recursive->letter) + " -l " +
                     std::string(recursive->name);
    text += command + " -n " + FishQuoted(seen_recursive) + " -a '(__fish_complete_directories)'\n";
  }
  const std::string unless_recursive =
      recursive != nullptr ? " -n " + FishQuoted("not " + seen_recursive) : "";
  if (tool.list_patterns.empty()) {
    text += command + unless_recursive + " -F\n";
    return text;
  }
  const std::string function = "__zelvo_" + tool.name + "_lists";
  text += "# Folders, and the lists by their names.\n";
  text += "function " + function + "\n";
  text += "    set -l token (commandline -ct)\n";
  text += "    for path in $token*\n";
  // The slash marks the path as a folder, so completion can go on inside it.
  text += "        if test -d $path\n            echo $path/\n            continue\n        end\n";
  text += "        set -l name (string replace -r '.*/' '' -- $path)\n";
  // A regular expression for the patterns of any letter case, one for those
  // of the case shown.
  std::vector<std::string> tests;
  for (const bool any_case : {true, false}) {
    std::vector<std::string> expressions;
    for (const ListNamePattern& pattern : tool.list_patterns) {
      if (pattern.any_case == any_case) expressions.push_back(FishRegex(pattern.glob));
    }
    // An empty group would make the expression "^()$", a test without use, so it is left out.
    if (expressions.empty()) continue;
    // The anchors make the whole name match: "*.sfv" in any case gives string match -qir --
    // '^(.*\.sfv)$' $name.
    tests.push_back(std::string("string match -q") + (any_case ? "i" : "") + "r -- " +
                    FishQuoted("^(" + Joined(expressions, "|") + ")$") + " $name");
  }
  // At least one test is present: the pattern list is not empty here, and each pattern falls into
  // one of the two groups.
  text += "        if " + Joined(tests, "; or ") + "\n";
  text += "            echo $path\n        end\n";
  text += "    end\nend\n";
  text += command + unless_recursive + " -a " + FishQuoted("(" + function + ")") + "\n";
  return text;
}

}  // namespace zelvo
