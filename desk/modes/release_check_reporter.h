// The check-release mode's reporter for the check core: the lines of a
// list's entries as their results come, in list order, on the window's
// thread. Each entry shows its "Processing" line, replaced by its result
// line; bad and missing files go to Status2b. The reads run ahead on the
// core's threads; what was read ahead of an Abort is never shown.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "modes/check_release_rules.h"
#include "zelvo/list_check.h"

namespace zelvo::desk {

class StatusPaneWriter;
class Tmainform;
class WindowReadProgress;

class ReleaseCheckReporter : public ListReporter {
 public:
  // Thrown by BeginLine when the user asked for the abort: the file whose
  // line is shown was finished and reported; no later one is read on or shown.
  struct Aborted {};

  // `list_size`: the list's bytes, 0 when not known (the run's progress
  // follows the share of the list read).
  ReleaseCheckReporter(Tmainform& form, WindowReadProgress& bar, StatusPaneWriter& log,
                       StatusPaneWriter& listed, ReleaseCounts& counts, double list_size);

  // An Abort asked for: no later line is queued.
  bool StopRequested() override;
  void BeginLine(const GroupLine& line, const CheckTask& task, std::uint64_t list_end) override;
  void EndLine(const GroupLine& line, const CheckTask& task, const LineResult& result) override;
  // A second read for the other candidates moves the bar and can be aborted.
  void ReadAgain(const std::string& path, int folder, DigestSet& digests) override;

 private:
  // The result line of the head entry, its counts taken and Status2b written.
  QString SfvResult(const GroupLine& line, const LineResult& result);
  QString DigestResult(const GroupLine& line, const LineResult& result);

  Tmainform& form_;
  WindowReadProgress& bar_;
  StatusPaneWriter& log_;
  StatusPaneWriter& listed_;
  ReleaseCounts& counts_;
  const double list_size_;
  std::uint64_t line_start_ = 0;
  QString name_;  // the head entry's name as the panes show it
};

}  // namespace zelvo::desk
