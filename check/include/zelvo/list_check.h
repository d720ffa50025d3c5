// The check of a list's lines: each line's file found and read on the
// checker's threads (a file its group shares read once, for every line
// naming it), judged, and handed with its verdict to a reporter in list
// order. Both programs print what the reporter is given; nothing here prints.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/entry_judge.h"
#include "zelvo/list_entries.h"
#include "zelvo/ordered_checker.h"
#include "zelvo/shared_reads.h"

namespace zelvo {

// A group of lists read before it is checked, and what its checks have read
// so far: a file several lines name is read by the first of them.
struct GroupReads {
  GroupPlan group;
  SharedReads reads;                // by GroupPlan::shared
  std::vector<ListedNames> listed;  // by GroupPlan::lists, when asked for
};

// What a line came to.
struct LineResult {
  Verdict verdict = Verdict::kMissing;  // not set when `error` is
  FileRead read;                        // what the read of its file gave
  std::string opened;                   // the file read, as opened; empty when none was
  std::exception_ptr error;             // why its file could not be read
  // A digest line: the algorithm that matched, or for a bad file the first
  // tried; for a missing file the likeliest.
  DigestAlgorithm algorithm = DigestAlgorithm::kMd5;
  // Digests of other candidates, read once more where the likeliest did not match.
  std::vector<std::pair<DigestAlgorithm, DigestBytes>> read_again;
  std::uint64_t bytes = 0;  // read for this line (a shared file: by its first line)
};

// Sees the lines of a check in list order, on the thread that adds them.
class ListReporter {
 public:
  virtual ~ListReporter() = default;
  // `line` is queued: it will be reported in its turn.
  virtual void Queued(const GroupLine& line) { (void)line; }
  // Asked before each line is queued: true stops the check there, and the
  // lines queued are not reported.
  virtual bool StopRequested() { return false; }
  // `line` is the next to be reported; `list_end`: where it ends in its list.
  // May throw to end the check.
  virtual void BeginLine(const GroupLine& line, const CheckTask& task, std::uint64_t list_end) = 0;
  // Its result. May throw to end the check.
  virtual void EndLine(const GroupLine& line, const CheckTask& task, const LineResult& result) = 0;
  // A file larger than a block is about to be read (on a reading thread):
  // what was reported before it should be shown now.
  virtual void BeforeLongRead() {}
  // Reads `path` (relative to the open folder `folder`) once more into
  // `digests`, for candidates the first read did not compute. A file that
  // cannot be read leaves them unfinished: the verdict stands.
  virtual void ReadAgain(const std::string& path, int folder, DigestSet& digests);
};

class ListChecker : private CheckReporter {
 public:
  // `jobs`, `progress` and `range_readers` as OrderedChecker takes them;
  // `names` resolves every line's name and outlives the checker.
  ListChecker(int jobs, ListReporter& reporter, ReadProgress* progress, int range_readers,
              SharedNameResolver& names);
  ListChecker(const ListChecker&) = delete;
  ListChecker& operator=(const ListChecker&) = delete;

  // Checks every line `entries` gives, of a list whose names resolve in
  // `directory` (`also_here`: a digest line's file not found there is looked
  // for in the current folder too). `group`, when it holds the list, has
  // planned its shared files. With `pass_over_missing`, a line whose file
  // does not exist is neither read nor reported (a name looked up in a way
  // of its own, too long for a path or in a folder that cannot be read, is
  // checked). Returns once every line is reported, or at a stop. Throws
  // FileError when the list cannot be read on (after the lines before it are
  // reported), and what the reporter throws.
  void CheckList(ListEntryReader& entries, const std::string& directory, bool also_here = false,
                 GroupReads* group = nullptr, bool pass_over_missing = false);
  // Queues `task`, a file checked against `line` (an SFV line: a file by the
  // CRC in its name); reported in turn with the lines.
  void Add(GroupLine line, CheckTask task);
  // Reports everything queued.
  void Drain() { checker_.Drain(); }

 private:
  struct Turn {
    GroupLine line;
    std::uint64_t list_end = 0;
    GroupReads* group = nullptr;  // the line's file is one its group shares
    bool reads_file = false;      // its task reads that file for every line naming it
  };

  // The task of a planned line: a shared file is read by its first line, and
  // any other as in a list alone.
  CheckTask PlannedTask(GroupReads& group, const std::string& directory, Turn& turn,
                        bool also_here);
  // Whether `line`'s file does not exist. An SFV line's file the check would
  // find is looked up here, and given to `task` when found.
  bool IsMissing(const GroupLine& line, const std::string& directory, CheckTask& task);
  void Begin(const CheckTask& task) override;
  void End(const CheckTask& task, const CheckOutcome& outcome) override;
  void BeforeLongRead() override { reporter_.BeforeLongRead(); }
  // The line's result from its task's outcome, judged.
  LineResult ResultOf(const Turn& turn, const CheckTask& task, const CheckOutcome& outcome);

  ListReporter& reporter_;
  SharedNameResolver& names_;
  DigestListJudge judge_;   // what the list's ambiguous lines settled on
  std::deque<Turn> turns_;  // added to the checker, not yet reported
  OrderedChecker checker_;  // last: its threads go before what they report to
};

}  // namespace zelvo
