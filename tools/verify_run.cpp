#include "verify_run.h"

#include <cstdio>

#include "zelvo/line_reader.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {

VerifyRun::VerifyRun(console::Console& out, const VerifyOptions& options)
    : out_(out),
      options_(options),
      progress_(ProgressLine::ForTerminal()),
      checker_(options.jobs, *this, progress_.get()) {}

void VerifyRun::Check(const SfvToCheck& sfv) {
  ++sfv_files_;
  if (!options_.quiet) {
    out_.LineNow(std::string(console::kProcessingSfv) + PrintableName(sfv.shown) +
                 std::string(console::kProcessingSfvEnd));
  }
  if (!options_.tree) {
    CheckLines(sfv);
    return;
  }
  try {
    CheckLines(sfv);
  } catch (const FileError& error) {
    ReportError(error);
  }
}

void VerifyRun::CheckLines(const SfvToCheck& sfv) {
  FileByteSource source(sfv.directory + sfv.name);
  LineReader reader(source, kVerifyRules.reading);
  std::string line;
  for (;;) {
    bool more = false;
    try {
      more = reader.Next(line);
    } catch (const FileError&) {
      checker_.Drain();  // the lines before the failure are reported first
      throw;
    }
    if (!more) break;
    LineOutcome outcome = ClassifyLine(std::move(line), kVerifyRules);
    if (outcome.kind != LineKind::kEntry) continue;
    checked_any_ = true;
    checker_.Add({sfv.directory, std::move(outcome), &names_});
  }
  checker_.Drain();
}

void VerifyRun::ReportUnreadable(const FileError& error) {
  ReportError(error);
}

void VerifyRun::ReportNothingMatched(const std::string& argument) {
  out_.Line(std::string(console::kNothingToDoFor) + PrintableName(argument));
  ++unmatched_;
}

void VerifyRun::ReportError(const FileError& error) {
  out_.Report(error);
  ++unreadable_;
}

void VerifyRun::Begin(const CheckTask& task) {
  if (options_.quiet) return;
  out_.Begin(std::string(console::kCheckingFile) + PrintableName(task.entry.name) +
             std::string(console::kCheckingFileEnd));
}

void VerifyRun::End(const CheckTask& task, const CheckOutcome& outcome) {
  if (outcome.error) {
    if (!options_.tree) std::rethrow_exception(outcome.error);
    try {
      std::rethrow_exception(outcome.error);
    } catch (const FileError& error) {
      ReportError(error);  // not checked: counted unreadable, not bad
      return;
    }
  }
  const Verdict verdict = outcome.result.verdict;
  bytes_ += outcome.result.bytes;
  if (verdict == Verdict::kGood) {
    ++good_;
    if (!options_.quiet) out_.End(console::kGood);
    return;
  }
  found_bad_ = true;
  ++(verdict == Verdict::kMissing ? missing_ : bad_);
  if (!options_.quiet) {
    out_.End(console::kBad);
  } else {
    // The file as opened; a missing one as the line names it.
    const std::string& opened = outcome.result.path;
    out_.LineNow(std::string(verdict == Verdict::kMissing ? "MISSING: " : "BAD: ") +
                 PrintableName(opened.empty() ? task.directory + task.entry.name : opened));
  }
}

std::string VerifyRun::Summary() const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0.0;
  char text[256];
  std::snprintf(text, sizeof text,
                "Checked %llu SFV files: %llu good, %llu bad, %llu missing, %llu unreadable; "
                "%llu bytes read in %.2f seconds (%.1f MB/s)",
                static_cast<unsigned long long>(sfv_files_), static_cast<unsigned long long>(good_),
                static_cast<unsigned long long>(bad_), static_cast<unsigned long long>(missing_),
                static_cast<unsigned long long>(unreadable_),
                static_cast<unsigned long long>(bytes_), seconds, rate);
  return text;
}

int VerifyRun::Finish() {
  const bool all_checked = unreadable_ == 0 && unmatched_ == 0;
  const std::string_view verdict = found_bad_      ? console::kThereWereBadFiles
                                   : !checked_any_ ? console::kNothingToDo
                                   : !all_checked  ? console::kNotEveryFileChecked
                                                   : console::kAllGood;
  // The closing line: the verdict, or in a tree run the summary after it.
  if (!options_.quiet || !options_.tree) out_.Line(verdict);
  if (options_.tree) out_.Line(Summary());
  return verdict == console::kAllGood ? 0 : 1;
}

}  // namespace zelvo
