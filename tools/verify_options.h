// The options sfvverify takes in front of its SFV arguments.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvo {

struct OptionText;

// The most files checked at once.
inline constexpr int kMaxJobs = 256;
// No -j: one reading thread per CPU; on a spinning disk, one for data that
// must come from the disk.
inline constexpr int kAutomaticJobs = 0;

struct VerifyOptions {
  bool tree = false;          // -r: the arguments are folders searched for SFV files
  bool quiet = false;         // -q: only findings; nothing when every file is good
  bool status_only = false;   // --status: nothing printed, only the exit status
  int jobs = kAutomaticJobs;  // -j N: threads reading files
  bool embedded = false;      // -e: files checked against the CRC in their names
  bool unlisted = false;      // -u: the files beside an SFV that no SFV there names
  // -r --exclude PATTERN: the walk passes over what these globs match.
  std::vector<std::string> excluded;
  // -r --follow: the walk follows links to folders.
  bool follow = false;
  bool names_only = false;  // "--" ended the options
  // --ignore-missing: a listed file that does not exist is passed over, uncounted.
  bool ignore_missing = false;
  bool json = false;                   // --json: JSON Lines in place of the text lines
  std::vector<std::string> arguments;  // what follows the options
  // --require-signature: every list must have a good OpenPGP signature.
  bool require_signature = false;
  // --keyring FILE: the keys signatures are checked with, in place of the user's.
  std::vector<std::string> keyring_files;
  // Threads reading one large file's ranges when files are read one at a
  // time; 0: as many as jobs.
  int range_readers = 0;
};

// The forms --help shows after the program name, one per line.
inline constexpr std::string_view kVerifyHelpUsage =
    " [-q | --json] [-u] [-j N] [--] filename.sfv...\n"
    " -r [-q] [-u] [-j N] [--] folder...\n"
    " -e [-r] [-q] [-j N] [--] file-or-folder...\n"
    " --help | --version";

// What --help adds to the usage lines: the lists a file may be (from the
// digest registry) and the option lines of the table.
std::string_view VerifyOptionsHelp();

// The options of more than one letter the parser takes ("--", "--help", ...).
std::vector<std::string> VerifyLongOptions();
// What --help shows of each option, in the table's order (for the shell
// completions).
std::vector<OptionText> VerifyOptionTexts();

// Takes the options from `args` (the program name left out): they may stand
// anywhere before "--" (dropped), which makes every later argument a name.
// Single-letter options may be grouped ("-rq", "-j4"); -j's number may follow
// as the next argument or, in the long form, after '=' ("--jobs=4"). A lone
// "-" is a name. --help or --version anywhere before "--" leaves it as the
// only argument, for the usual start. Returns the reason when an option is
// wrong, naming the argument as it was given.
std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args);

}  // namespace zelvo
