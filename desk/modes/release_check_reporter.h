// The check-release mode's reporter for the check core: the lines of a
// list's entries as their results come, in list order, on the window's
// thread. Each entry shows its "Processing" line, replaced by its result
// line; bad and missing files go to Status2b. The reads run ahead on the
// core's threads; what was read ahead of an Abort is never shown.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>

#include "modes/check_release_rules.h"
#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/ordered_checker.h"

namespace zelvo::desk {

class StatusPaneWriter;
class Tmainform;
class WindowReadProgress;

class ReleaseCheckReporter : public CheckReporter {
 public:
  // Thrown by Begin when the user asked for the abort: the file whose line
  // is shown was finished and reported; no later one is read on or shown.
  struct Aborted {};

  // `list_size`: the list's bytes, 0 when not known (the run's progress
  // follows the share of the list read).
  ReleaseCheckReporter(Tmainform& form, WindowReadProgress& bar, StatusPaneWriter& log,
                       StatusPaneWriter& listed, ReleaseCounts& counts, double list_size);

  // The task of the list's next entry, read up to `bytes_consumed` of the
  // list; its line waits here for its turn.
  CheckTask Queue(const std::string& directory, GroupLine line, std::uint64_t bytes_consumed,
                  SharedNameResolver& names);

  void Begin(const CheckTask& task) override;
  void End(const CheckTask& task, const CheckOutcome& outcome) override;

 private:
  struct Turn {
    GroupLine line;
    std::uint64_t line_end = 0;  // of the list, where this line ends
  };
  // The result line of the head entry, its counts taken and Status2b written.
  QString SfvResult(const GroupLine& line, const CheckOutcome& outcome);
  QString DigestResult(const GroupLine& line, const CheckOutcome& outcome);

  Tmainform& form_;
  WindowReadProgress& bar_;
  StatusPaneWriter& log_;
  StatusPaneWriter& listed_;
  ReleaseCounts& counts_;
  const double list_size_;
  std::uint64_t line_start_ = 0;
  std::deque<Turn> turns_;  // queued, not yet reported
  QString name_;            // the head entry's name as the panes show it
  DigestListJudge judge_;
};

}  // namespace zelvo::desk
