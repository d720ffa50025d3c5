// One sfvverify run: checks SFV files, prints what it finds and ends with the
// closing lines and the exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "console.h"
#include "ordered_checker.h"
#include "progress_line.h"
#include "sfv_tree.h"
#include "verify_options.h"

namespace zelvo {

class VerifyRun : public CheckReporter {
 public:
  VerifyRun(console::Console& out, const VerifyOptions& options);
  ~VerifyRun();
  VerifyRun(const VerifyRun&) = delete;
  VerifyRun& operator=(const VerifyRun&) = delete;

  // Checks every entry line of `sfv`. A file error ends the run (FileError
  // escapes), except in a tree run, where it is reported and the run goes on.
  void Check(const SfvToCheck& sfv);
  // Checks one file against the CRC in its name (-e). In a tree walk the
  // file is opened within its folder; LeaveFolder must follow the walk.
  void CheckEmbedded(const SfvToCheck& file);
  // Reports every embedded check queued and comes back to the start directory.
  void LeaveFolder();
  // Reports a folder of a tree run that cannot be read.
  void ReportUnreadable(const FileError& error);
  // Reports an argument of several that matches no file; the others are checked.
  void ReportNothingMatched(const std::string& argument);
  // Prints the closing lines and returns the exit status.
  int Finish();

  void Begin(const CheckTask& task) override;
  void End(const CheckTask& task, const CheckOutcome& outcome) override;

 private:
  void CheckLines(const SfvToCheck& sfv);
  void CheckInFolder(const SfvToCheck& sfv);
  // -u: the files in the SFV's folder (and in subfolders its lines name) that
  // no SFV of that folder names, once per folder and run. An SFV, or a folder,
  // that cannot be read is reported and the rest go on.
  void ReportUnlisted(const std::string& directory);
  void ReportError(const FileError& error);
  // A tree run's SFV that could not be read.
  void ReportUnreadableSfv(const FileError& error);
  // `path` as the user knows it: relative paths of a tree walk's SFV are
  // opened within its folder and shown from the start directory.
  std::string Shown(const std::string& path) const;
  std::string Summary() const;

  console::Console& out_;
  const VerifyOptions& options_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::unique_ptr<ProgressLine> progress_;
  SharedNameResolver names_;  // outlives the checker's threads
  OrderedChecker checker_;
  // Tree runs: the start directory, to come back to after each SFV's folder,
  // and the prefix of that folder while its SFV is checked.
  int start_folder_ = -1;
  std::string shown_prefix_;
  bool in_folder_ = false;                           // -e in a tree walk: entered a walked folder
  std::set<std::pair<dev_t, ino_t>> unlisted_done_;  // -u: folders already reported
  std::set<std::string> unreadable_sfvs_;            // -u: SFVs reported as unreadable

  bool checked_any_ = false;
  bool found_bad_ = false;
  std::uint64_t sfv_files_ = 0;
  std::uint64_t good_ = 0;
  std::uint64_t bad_ = 0;
  std::uint64_t missing_ = 0;
  std::uint64_t unreadable_ = 0;
  std::uint64_t unmatched_ = 0;  // arguments that matched no file
  std::uint64_t bytes_ = 0;
};

}  // namespace zelvo
