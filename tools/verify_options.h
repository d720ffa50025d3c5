// The options sfvverify takes in front of its SFV arguments.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvo {

// The most files checked at once.
inline constexpr int kMaxJobs = 256;
// No -j: one reading thread per CPU, or one on a spinning disk.
inline constexpr int kAutomaticJobs = 0;

struct VerifyOptions {
  bool tree = false;                   // -r: the arguments are folders searched for SFV files
  bool quiet = false;                  // -q: only bad and missing files and the closing line
  int jobs = kAutomaticJobs;           // -j N: threads reading files
  bool embedded = false;               // -e: files checked against the CRC in their names
  bool unlisted = false;               // -u: the files beside an SFV that no SFV there names
  bool names_only = false;             // "--" ended the options
  std::vector<std::string> arguments;  // what follows the options
  // Threads reading one large file's ranges when files are read one at a
  // time; 0: as many as jobs.
  int range_readers = 0;
};

// The forms --help shows after the program name, one per line.
inline constexpr std::string_view kVerifyHelpUsage =
    " [-q] [-u] [-j N] [--] filename.sfv...\n"
    " -r [-q] [-u] [-j N] [--] folder...\n"
    " -e [-r] [-q] [-j N] [--] file-or-folder...\n"
    " --help | --version";

// What --help adds to the usage lines.
inline constexpr std::string_view kVerifyOptionsHelp =
    "\n"
    "Options, in front of the SFV files or folders:\n"
    "  -r              check every *.sfv under the given folders, each against its own\n"
    "                  folder\n"
    "  -j N            read with N threads (default: one per CPU, one on a spinning disk);\n"
    "                  lines keep the order of the SFV\n"
    "  -q              print only bad and missing files and the closing line\n"
    "  -e, --embedded  check each file against the CRC in its name, as in\n"
    "                  \"Show - 01 [1A2B3C4D].mkv\"; with -r every such file below the folders\n"
    "  -u, --unlisted  after each SFV's lines, name the files of its folder that no SFV\n"
    "                  there lists\n"
    "  --              end of options (for an SFV whose name begins with '-')\n"
    "  --help          show this text\n"
    "  --version       show the title line";

// The options of more than one letter the parser takes.
inline constexpr std::string_view kVerifyLongOptions[] = {"--", "--help", "--version", "--embedded",
                                                          "--unlisted"};

// Takes the options from the front of `args` (the program name left out).
// Options end at the first argument that is not one, at "--" (dropped), and
// at --help or --version (kept, for the usual start). Single-letter options
// may be grouped ("-rq", "-j4"). Returns the reason when an option is wrong.
std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args);

}  // namespace zelvo
