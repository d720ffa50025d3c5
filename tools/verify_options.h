// The options sfvverify takes in front of its SFV arguments.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvo {

// The most files checked at once.
inline constexpr int kMaxJobs = 256;
// No -j: one reading thread per CPU; on a spinning disk, one for data that
// must come from the disk.
inline constexpr int kAutomaticJobs = 0;

struct VerifyOptions {
  bool tree = false;                   // -r: the arguments are folders searched for SFV files
  bool quiet = false;                  // -q: only findings; nothing when every file is good
  bool status_only = false;            // --status: nothing printed, only the exit status
  int jobs = kAutomaticJobs;           // -j N: threads reading files
  bool embedded = false;               // -e: files checked against the CRC in their names
  bool unlisted = false;               // -u: the files beside an SFV that no SFV there names
  bool names_only = false;             // "--" ended the options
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
    " [-q] [-u] [-j N] [--] filename.sfv...\n"
    " -r [-q] [-u] [-j N] [--] folder...\n"
    " -e [-r] [-q] [-j N] [--] file-or-folder...\n"
    " --help | --version";

// What --help adds to the usage lines.
inline constexpr std::string_view kVerifyOptionsHelp =
    "\n"
    "Each file may also be a digest file: .md5, .sha1, .sha224, .sha256, .sha384,\n"
    ".sha512, .b2, .xxh32, .xxh64, .xxh3, .xxh128, MD5SUMS, SHA1SUMS, SHA256SUMS,\n"
    "SHA512SUMS, B2SUMS, or any file whose first line is an md5sum, sha256sum,\n"
    "b2sum, xxhsum or BSD-style digest line. A file that several of them list is\n"
    "read once; a line of an algorithm not supported (BLAKE3) is not checked.\n"
    "\n"
    "Options, anywhere before \"--\":\n"
    "  -r, --recursive  check every *.sfv and digest file (by the names above) under\n"
    "                   the given folders, each against its own folder\n"
    "  -j, --jobs N     read with N threads (default: one per CPU; on a spinning disk\n"
    "                   one for what is not in the page cache); lines keep the order\n"
    "                   of the SFV\n"
    "  -q, --quiet      print only bad, missing, unlisted and not checked files,\n"
    "                   signatures that are BAD, cannot be checked or (with\n"
    "                   --require-signature) missing, and the closing line; nothing\n"
    "                   at all when every file and every signature is good\n"
    "      --status     print nothing; the exit status tells the result\n"
    "  -e, --embedded   check each file against the CRC in its name, as in\n"
    "                   \"Show - 01 [1A2B3C4D].mkv\"; with -r every such file below the\n"
    "                   folders\n"
    "  -u, --unlisted   after each SFV's lines, name the files of its folder that no\n"
    "                   SFV or digest file there lists\n"
    "      --keyring FILE\n"
    "                   check the lists' OpenPGP signatures (clear-signed lists, or\n"
    "                   LIST.gpg, .sign, .asc, .sig beside LIST) with the keys in\n"
    "                   FILE instead of your GnuPG public keys; may be repeated\n"
    "      --require-signature  fail unless every list has a good signature\n"
    "  --               end of options (for an SFV whose name begins with '-')\n"
    "  --help           show this text\n"
    "  --version        show the title line";

// The options of more than one letter the parser takes.
inline constexpr std::string_view kVerifyLongOptions[] = {
    "--",      "--help",      "--version", "--embedded",          "--unlisted",
    "--quiet", "--recursive", "--status",  "--require-signature", "--keyring"};

// Takes the options from `args` (the program name left out): they may stand
// anywhere before "--" (dropped), which makes every later argument a name.
// Single-letter options may be grouped ("-rq", "-j4"); -j's number may follow
// as the next argument or, in the long form, after '=' ("--jobs=4"). A lone
// "-" is a name. --help or --version anywhere before "--" leaves it as the
// only argument, for the usual start. Returns the reason when an option is
// wrong, naming the argument as it was given.
std::variant<VerifyOptions, std::string> ParseVerifyOptions(const std::vector<std::string>& args);

}  // namespace zelvo
