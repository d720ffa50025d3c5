// Console output of the command-line tools: every text they print, and the
// start every tool shares (title, --help, --version, usage).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/file_error.h"
#include "zelvo/printable_name.h"

namespace zelvo::console {

// What a tool says about itself.
struct ToolTexts {
  std::string_view title;        // after the common title prefix
  std::string_view arguments;    // after the program name in the usage line
  std::string_view explanation;  // the line under the usage line
  int min_arguments;
  std::string_view options = {};  // further lines --help prints, if any
  // --help's usage lines in place of `arguments`, one per line, when the
  // tool takes options; the lines after the first are indented under it.
  std::string_view help_arguments = {};
};

inline constexpr ToolTexts kMakeTexts{
    "SFV Maker", " filename.sfv filemask",
    "... will create filename.sfv with all files matching filemask listed there.", 2};
inline constexpr ToolTexts kVerifyTexts{"Complete SFV Check", " filename.sfv",
                                        "... will crc-check all files listed in the given SFV!", 1};

// sfvmake
inline constexpr std::string_view kCreating = "Creating ";
inline constexpr std::string_view kProcessingFile = "Processing file ";
inline constexpr std::string_view kProcessingFileEnd = " ...";
inline constexpr std::string_view kFileOk = " OK.";
inline constexpr std::string_view kFileGone = " not found, left out.";
inline constexpr std::string_view kNameLeftOut =
    " left out: a CR, LF, Ctrl-Z or \";\" in its name would break the SFV file.";
// xxhsum writes names as they are: a name with a line end cannot be listed.
inline constexpr std::string_view kNameLeftOutOfDigests =
    " left out: a CR or LF in its name would break the checksum file.";
inline constexpr std::string_view kFinished = "Finished.";
// sfvmake --update: "Added 3 files to x.sfv.", "Listed but gone: a.r00",
// "Cannot update x.sfv: a signed list."
inline constexpr std::string_view kAdded = "Added ";
inline constexpr std::string_view kFilesTo = " files to ";
inline constexpr std::string_view kListedButGone = "Listed but gone: ";
inline constexpr std::string_view kCannotUpdate = "Cannot update ";
// Either tool, when memory ran out.
inline constexpr std::string_view kOutOfMemory = "Out of memory: the run was stopped.";
// sfvverify
inline constexpr std::string_view kNothingToDo = "nothing to do.";
// One of several arguments matched no file: "nothing to do: <argument>".
inline constexpr std::string_view kNothingToDoFor = "nothing to do: ";
inline constexpr std::string_view kProcessingSfv = "Processing SFV: ";
inline constexpr std::string_view kProcessingSfvEnd = "...";
// The heading of a digest file (.md5, .sha256, SHA256SUMS, ...), ended as an SFV's.
inline constexpr std::string_view kProcessingChecksumFile = "Processing checksum file: ";
inline constexpr std::string_view kCheckingFile = "Checking file ";
inline constexpr std::string_view kCheckingFileEnd = " ... ";
inline constexpr std::string_view kGood = "GOOD!";
inline constexpr std::string_view kBad = "BAD!";
// A file a digest list names that does not exist (an SFV line says kBad).
inline constexpr std::string_view kMissing = "MISSING!";
inline constexpr std::string_view kNoCrcInName = "no CRC in the name";
// A digest line of an algorithm that cannot be computed: "not checked: BLAKE2s-256
// is not supported"; with -q "NOT CHECKED: <name> (BLAKE2s-256 is not supported)".
inline constexpr std::string_view kNotChecked = "not checked: ";
inline constexpr std::string_view kIsNotSupported = " is not supported";
inline constexpr std::string_view kQuietNotChecked = "NOT CHECKED: ";
inline constexpr std::string_view kThereWereBadFiles = "There were bad files!";
inline constexpr std::string_view kAllGood = "All tested files were good!";
// No checked file was bad, but some could not be checked (an argument that
// matched nothing, a folder that could not be read).
inline constexpr std::string_view kNotEveryFileChecked = "Not every file could be checked!";

// `text` as it may go to a terminal: PrintableName, each byte that is not
// part of valid UTF-8 shown as '?' too.
inline std::string Printable(std::string_view text) {
  return PrintableName(text);
}

// Standard output could not be written (a full disk, a closed pipe): the run
// ends at once, with one line on standard error and exit status 1.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(int error_number);
  int error_number() const noexcept { return error_number_; }

 private:
  int error_number_;
};

// Writes what is pending on standard output now, from any thread: before a
// file larger than a block is read and before a progress line is drawn. A
// write error is kept for the next output of the run's thread to throw.
void FlushOutput() noexcept;

// Standard output, with a record of whether a line is still open. On a
// terminal each line is written as it is printed; otherwise lines are written
// in blocks of up to 64 KiB, at most 50 ms after they were printed, and at
// exit or on a fatal signal. Every call throws OutputError once a write failed.
class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  // Writes `text` and a line end.
  void Line(std::string_view text);
  // Writes `text` without a line end: at once on a terminal, where the user
  // waits on it; otherwise with the block (FlushOutput before a long read).
  void Begin(std::string_view text);
  // Finishes the begun line with `text` and a line end.
  void End(std::string_view text);
  // Reports a file error on a line of its own.
  void Report(const FileError& error);
  // Says on a line of its own why the run stopped.
  void Stopped(std::string_view text);
  // Writes everything printed so far. Throws OutputError.
  void Flush();

 private:
  bool line_open_ = false;
};

// The work of one tool: its arguments (the program name left out) in, exit status out.
using ToolMain = std::function<int(Console& out, const std::vector<std::string>& args)>;

// How a tool that takes options of its own starts.
struct StartSettings {
  bool show_title = true;   // false: a run prints only its results
  bool names_only = false;  // the options ended with "--": no argument is --help or --version
  std::string refusal;      // not empty: why the options were refused (usage follows, status 1)
};

// Runs a tool: prints its opening, handles --help, --version and too few
// arguments, then runs `tool`; a file error ends the run with its report and 1.
// `args`: the arguments after the tool's options.
int RunTool(const ToolTexts& texts, std::string_view program_path, std::vector<std::string> args,
            const StartSettings& settings, const ToolMain& tool);

}  // namespace zelvo::console
