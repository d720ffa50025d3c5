/*
 * Holds the verify tool's option table and what is derived from it: the help text, the long names,
 * the rows for completion and the parse of a command line. Table builds the rows once, with the
 * shared tree-walk rows put in, and the public functions all read them, so a new row reaches each
 * of these uses. A flag's row points at a bool member, while a row with a value names a Take
 * function that stores it or returns the text of a refusal. Rules that span several options are
 * checked after the table has been applied.
 */
#include "verify_options.h"

#include "option_table.h"
#include "tree_rule_options.h"

#include <charconv>
#include <optional>

#include "zelvo/digest_registry.h"
#include "zelvo/list_names.h"

namespace zelvo {
namespace {

// The value of -j, or none when it is no number in 1..kMaxJobs.
std::optional<int> ParseJobs(std::string_view text) {
  int jobs = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, jobs);
  // The whole text must be the number: "4x" stops before the end, "" has no digits, and a value
  // too large for int sets an error. All are refused, as are 0 and anything above kMaxJobs.
  if (text.empty() || error != std::errc() || at != end || jobs < 1 || jobs > kMaxJobs) {
    return std::nullopt;
  }
  return jobs;
}

std::optional<std::string> TakeJobs(VerifyOptions& options, std::optional<std::string_view> value) {
  if (!value) return std::string("Option -j needs a number");
  const std::optional<int> jobs = ParseJobs(*value);
  if (!jobs) {
    return "Option -j needs a number from 1 to " + std::to_string(kMaxJobs) + ", not " +
           std::string(*value);
  }
  // Stored only after the check, so a refused value leaves the options as they were; a later -j
  // replaces an earlier one.
  options.jobs = *jobs;
  return std::nullopt;
}

std::optional<std::string> TakeKeyring(VerifyOptions& options,
                                       std::optional<std::string_view> value) {
  if (!value || value->empty()) return std::string("Option --keyring needs a file");
  // Appends, so each --keyring adds a file to those before it.
  options.keyring_files.emplace_back(*value);
  return std::nullopt;
}

const std::vector<OptionRow<VerifyOptions>>& Table() {
  using O = VerifyOptions;
  // Built on the first call and shared from then on. WithTreeRuleRows puts --exclude and --follow
  // before the first row marked for the argument walk, here "--", so the marked rows must stay
  // together at the end to keep the help in order.
  static const std::vector<OptionRow<O>> rows = WithTreeRuleRows<O>({
      {{'r', "recursive", "",
        "check every *.sfv, digest file (by the names above) and PAR2\n"
        "index under the given folders, each against its own folder"},
       &O::tree},
      {{'j', "jobs", "N",
        "read with N threads (default: one per CPU; on a spinning disk\n"
        "one for what is not in the page cache); lines keep the order\n"
        "of the SFV"},
       nullptr,
       TakeJobs},
      {{'q', "quiet", "",
        "print only bad, missing, unlisted and not checked files,\n"
        "signatures that are BAD, cannot be checked or (with\n"
        "--require-signature) missing, and the closing line; nothing\n"
        "at all when every file and every signature is good"},
       &O::quiet},
      {{0, "status", "", "print nothing; the exit status tells the result"}, &O::status_only},
      {{0, "ignore-missing", "",
        "pass over listed files that do not exist: no line, not\n"
        "counted (one download checked against a list of many);\n"
        "a run that checks nothing says \"nothing to do.\""},
       &O::ignore_missing},
      {{0, "json", "",
        "write one JSON object per line (JSON Lines) in place of the\n"
        "text: each list, each file with its checks and verdict, and a\n"
        "summary last; not with -q or --status"},
       &O::json},
      {{'e', "embedded", "",
        "check each file against the CRC in its name, as in\n"
        "\"Show - 01 [1A2B3C4D].mkv\"; with -r every such file below the\n"
        "folders"},
       &O::embedded},
      {{'u', "unlisted", "",
        "after each SFV's lines, name the files of its folder that no\n"
        "SFV or digest file there lists"},
       &O::unlisted},
      {{0, "keyring", "FILE",
        "check the lists' OpenPGP signatures (clear-signed lists, or\n"
        "LIST.gpg, .sign, .asc, .sig beside LIST) with the keys in\n"
        "FILE instead of your GnuPG public keys; may be repeated"},
       nullptr,
       TakeKeyring},
      {{0, "require-signature", "", "fail unless every list has a good signature"},
       &O::require_signature},
      {{0, "", "", "end of options (for an SFV whose name begins with '-')", true}},
      {{0, "help", "", "show this text", true}},
      {{0, "version", "", "show the title line", true}},
  });
  return rows;
}

// The lists a file may be, by name, from the registry.
std::string ListKindsText() {
  std::vector<std::string> words = WordsOf("Each file may also be a digest file:");
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) words.push_back(extension + ",");
  }
  // A second pass over the registry, so that the extensions of all algorithms come before the
  // fixed names.
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& name : row.list_names) words.push_back(name + ",");
  }
  for (std::string& word :
       WordsOf("or any file whose first line is an md5sum, sha256sum, b2sum, xxhsum or BSD-style "
               "digest line. A file that several of them list is read once; a line of an algorithm "
               "not supported (BLAKE2s, say) is not checked. A *.par2 file is read as a PAR2 "
               "index: each file's size and MD5 (repair: par2 repair FILE.par2).")) {
    words.push_back(std::move(word));
  }
  return WrappedWords(words, kHelpLineWidth);
}

// The names -r takes besides those above, from the table of list names.
std::string ReleaseNamesText() {
  std::vector<std::string> words =
      WordsOf("With -r also the names releases give their lists, in this case:");
  for (const ListNamePattern& row : ChecksumListPatterns()) {
    // Patterns that match in any case or need a digest line are left out, because this sentence
    // promises names in exactly the case shown; the text after the list states the digest-line
    // condition for SHA256.
    if (!row.any_case && !row.needs_digest_line) words.push_back(row.glob + ",");
  }
  for (std::string& word :
       WordsOf("and SHA256 whose first line is a digest line. A list given as - is read from "
               "standard input. A digest file's names not found beside it are looked for in "
               "the current folder too.")) {
    words.push_back(std::move(word));
  }
  return WrappedWords(words, kHelpLineWidth);
}

}  // namespace

std::string_view VerifyOptionsHelp() {
  // Static because the function returns a view: the string must outlive the call, and it is built
  // only once.
  static const std::string help =
      "\n" + ListKindsText() + "\n\n" + ReleaseNamesText() +
      "\n\nOptions, anywhere before \"--\":\n" + OptionHelpLines(TextsOf<VerifyOptions>(Table())) +
      "\n\nThe download check, one image against its release's list of all:\n"
      "  sfvverify --ignore-missing SHA256SUMS";
  return help;
}

std::vector<std::string> VerifyLongOptions() {
  return LongOptionNames(TextsOf<VerifyOptions>(Table()));
}

// Returns the rows' texts in the form CompletedTool::options takes, so completion follows the same
// table as parsing.
std::vector<OptionText> VerifyOptionTexts() {
  return TextsOf<VerifyOptions>(Table());
}

std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args) {
  VerifyOptions options;
  bool help = false;
  if (std::optional<std::string> refusal =
          ParseByTable<VerifyOptions>(Table(), args, options, help)) {
    return *refusal;
  }
  // Comes before the checks on combinations, so a request for help is answered even beside options
  // that do not go together, such as --json with -q.
  if (help) return options;
  if (std::optional<std::string> refusal = TreeRulesRefusal(options)) return *refusal;
  // When both -q and --status are given with --json, the message names -q.
  if (options.json && (options.quiet || options.status_only)) {
    return std::string(options.quiet ? "Option --json cannot be used with -q"
                                     : "Option --json cannot be used with --status");
  }
  return options;
}

}  // namespace zelvo
