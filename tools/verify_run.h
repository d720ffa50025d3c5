// One sfvverify run: checks SFV and digest files, prints what it finds and
// ends with the closing lines and the exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "json_records.h"
#include "list_signature.h"
#include "progress_line.h"
#include "verify_options.h"
#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/list_check.h"
#include "zelvo/sfv_tree.h"

namespace zelvo {

class VerifyRun : public ListReporter {
 public:
  VerifyRun(console::Console& out, const VerifyOptions& options);
  ~VerifyRun();
  VerifyRun(const VerifyRun&) = delete;
  VerifyRun& operator=(const VerifyRun&) = delete;

  // Reads the checksum files `lists` before any is checked, when a digest
  // file is among them: a file several of them list is then read once. The
  // run's Check calls that follow take them from this plan, in this order.
  // A run of SFV files alone needs no plan: each is checked as it is read.
  void Plan(const std::vector<SfvToCheck>& lists);
  // The names the search of an argument listed in `directory`: a name in
  // another letter case is looked up among them, not in a second listing.
  void KnowFolder(const std::string& directory, std::vector<std::string> names) {
    names_.Know(directory, std::move(names));
  }
  // Checks every entry line of `sfv`, an SFV or digest file. A file error
  // ends the run (FileError escapes), except in a tree run, where it is
  // reported and the run goes on. In a tree run the checksum files of a
  // folder holding a digest file are planned together (see Plan).
  void Check(const SfvToCheck& sfv);
  // Checks one file against the CRC in its name (-e). In a tree walk the
  // file is opened within its folder; LeaveFolder must follow the walk.
  void CheckEmbedded(const SfvToCheck& file);
  // Reports every embedded check queued and lets go of the walked folder.
  void LeaveFolder();
  // Reports a folder of a tree run that cannot be read.
  void ReportUnreadable(const FileError& error);
  // Reports an argument of several that matches no file; the others are checked.
  void ReportNothingMatched(const std::string& argument);
  // The run's only argument matched no file: says so and returns the exit status.
  int NothingToDo();
  // --json: a file error that ends the run, written as the text output would
  // report it, then the summary; returns the exit status.
  int Stop(const FileError& error);
  // Prints the closing lines and returns the exit status.
  int Finish();

  void Queued(const GroupLine& line) override;
  void BeginLine(const GroupLine& line, const CheckTask& task, std::uint64_t list_end) override;
  void EndLine(const GroupLine& line, const CheckTask& task, const LineResult& result) override;
  // What was printed before a file that takes a while is written out first.
  void BeforeLongRead() override { console::FlushOutput(); }

 private:
  // A group read before it is checked. Tree runs: the folder's lists as the
  // walk hands them out; expired once the walk has left the folder.
  struct ActivePlan : GroupReads {
    std::size_t next = 0;  // the first list not yet checked
    std::weak_ptr<const std::vector<SfvToCheck>> folder;
  };

  // `sfv`'s lines, opened in `directory` (its own, or "" within its folder).
  void CheckList(const SfvToCheck& sfv, const std::string& directory);
  // `list`'s lines as they are read, from `opened` when it is open (taken
  // over); `plan`: the group's plan holding it.
  void CheckStream(const SfvToCheck& list, ActivePlan* plan, int opened = -1);
  // The plan `sfv` is to be checked from, with its list; none when no plan
  // holds it (an SFV is then checked as it is read).
  std::pair<ActivePlan*, const GroupList*> PlannedList(const SfvToCheck& sfv,
                                                       const std::string& directory);
  // The plan of `lists`: read now when a digest file is among them, else one
  // without lists (each SFV is read as it is checked).
  ActivePlan MakePlan(const std::vector<SfvToCheck>& lists);
  // The verdict on an entry, judged from `line` and `read`: counted and printed.
  void ReportVerdict(ListedFileState verdict, const CheckTask& task, const std::string& opened,
                     const GroupLine& line, const FileRead& read);
  // A line of a list that holds no entry, where it should be said.
  void ReportNoEntry(const GroupLine& line);
  // A line whose file could not be checked for `why`: counted and printed.
  void ReportNotChecked(const CheckTask& task, const std::string& why, const GroupLine* line);
  // A file that could not be read: ends the run, except where the run goes
  // on past it (a tree run, -e), where it is reported.
  void ReportReadFailure(const CheckTask& task, const std::exception_ptr& failure,
                         const GroupLine* line);
  // --json: the file record of `task`'s line (null: -e's file) and what its
  // read gave (null: nothing read).
  void WriteFile(const CheckTask& task, const GroupLine* line, const FileRead* read,
                 std::string_view verdict, const std::string& reason);
  // A line of the text output that is no list's, file's or UNLISTED line:
  // printed, or with --json a message record.
  void Say(std::string_view text);
  // A listed name as its line names it: an absolute name as it stands.
  static std::string Listed(const CheckTask& task);
  void CheckInFolder(const SfvToCheck& sfv);
  // -u: the files in the folder of `checked` (and in subfolders its lines
  // name) that no SFV of that folder names, once per folder and run. An SFV,
  // or a folder, that cannot be read is reported and the rest go on.
  // `checked` was just checked, `read_names` holding what its lines named;
  // `plan`, when it holds it, has kept the same of its group's lists. The
  // folder's other lists are read for their names.
  void ReportUnlisted(const SfvToCheck& checked, const ListedNames& read_names,
                      const ActivePlan* plan);
  void ReportError(const FileError& error);
  // A tree run's SFV that could not be read.
  void ReportUnreadableSfv(const FileError& error);
  // `path` as the user knows it: relative paths of a tree walk's SFV are
  // opened within its folder and shown from the start directory.
  std::string Shown(const std::string& path) const;
  std::string Summary() const;
  // --json: the last record.
  void WriteSummary();

  console::Console& out_;
  const VerifyOptions& options_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::unique_ptr<ProgressLine> progress_;
  std::unique_ptr<JsonRecords> json_;  // --json: records in place of the text lines
  std::string list_shown_;             // the list being checked, as its heading names it
  SharedNameResolver names_;           // outlives the checker's threads
  ListChecker lines_;
  // Tree runs: the prefix of the folder whose SFV (or -e files) is checked.
  std::string shown_prefix_;
  int embedded_folder_ = -1;  // -e in a tree walk: the walked folder's files are opened in
  std::set<std::pair<dev_t, ino_t>> unlisted_done_;  // -u: folders already reported
  std::uint64_t unlisted_ = 0;                       // -u: UNLISTED lines printed
  std::set<std::string> unreadable_sfvs_;            // -u: SFVs reported as unreadable

  std::vector<ActivePlan> plans_;  // a run's plan, or a tree's folders on the way down
  ListedNames read_names_;         // -u: what the lines of the list being checked name
  ListSignatures signatures_;      // each list's OpenPGP signature

  bool checked_any_ = false;
  bool found_bad_ = false;
  std::uint64_t sfv_files_ = 0;     // checksum files of every kind
  std::uint64_t digest_files_ = 0;  // those of them that are digest files
  std::uint64_t not_checked_ = 0;   // lines of an algorithm that cannot be computed
  std::uint64_t not_entries_ = 0;   // noted lines of digest lists
  std::uint64_t good_ = 0;
  std::uint64_t bad_ = 0;
  std::uint64_t missing_ = 0;
  std::uint64_t unreadable_ = 0;
  std::uint64_t unmatched_ = 0;  // arguments that matched no file
  std::uint64_t files_ = 0;      // --json: file records written
  bool stop_reported_ = false;   // --json: the error ending the run has its file record
  std::uint64_t bytes_ = 0;
};

}  // namespace zelvo
