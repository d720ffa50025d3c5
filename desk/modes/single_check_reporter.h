// The check-single mode's reporter for the check core: each target's
// "( Processing file" line, replaced by its verdict against the list, in
// target order on the window's thread, while the targets are read ahead on
// the core's threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <optional>
#include <string>

#include "modes/check_single_rules.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_list_check.h"
#include "zelvo/ordered_checker.h"

namespace zelvo::desk {

class StatusPaneWriter;
class Tmainform;
class WindowReadProgress;

class SingleCheckReporter : public CheckReporter {
 public:
  // The targets are checked against the list at `list_path`, of `format`;
  // `targets`: how many there are.
  SingleCheckReporter(Tmainform& form, WindowReadProgress& bar, StatusPaneWriter& pane,
                      std::string list_path, const ChecksumListFormat& format, std::size_t targets);

  // The task of the target at `path`; it waits here for its turn. A digest
  // list is searched now, from its start: only a listed target is read.
  // Throws FileError when the list cannot be read.
  CheckTask Queue(const QByteArray& path);

  void Begin(const CheckTask& task) override;
  void End(const CheckTask& task, const CheckOutcome& outcome) override;

  int tested() const { return tested_; }
  int failed() const { return failed_; }
  int not_checked() const { return not_checked_; }

 private:
  struct Turn {
    std::string path;
    std::string fs_name;             // the target's name, as the list names it
    QString name;                    // as Status3 shows it
    std::optional<DigestLine> line;  // a digest list's line that names it
  };
  // The target's verdict against the SFV, read from its start, by the CRC read.
  TargetVerdict SfvVerdict(const Turn& turn, const CheckOutcome& outcome) const;
  // Against the digest list's line that names it; `tag`: a line not supported.
  TargetVerdict DigestVerdict(const Turn& turn, const CheckOutcome& outcome, QString& tag);

  Tmainform& form_;
  WindowReadProgress& bar_;
  StatusPaneWriter& pane_;
  const std::string list_path_;
  const ChecksumListFormat format_;
  const std::size_t targets_;
  std::deque<Turn> turns_;  // queued, not yet reported
  DigestListJudge judge_;
  int tested_ = 0;
  int failed_ = 0;
  int not_checked_ = 0;
};

}  // namespace zelvo::desk
