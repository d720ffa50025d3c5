#include "zelvo/streamed_task.h"

#include <optional>
#include <utility>

#include "zelvo/checksum_group.h"
#include "zelvo/digest_list_check.h"

namespace zelvo {

CheckTask StreamedTask(const std::string& directory, GroupLine& line, SharedNameResolver& names,
                       const DigestListJudge& judge, bool also_here) {
  bool later = false;
  std::optional<ListedNameResolver::Found> found;
  // A digest line's file is found here; an SFV line's by the check.
  if (line.kind == GroupLine::Kind::kDigest) {
    found = FindLineFile(names, directory, line, also_here, later);
  }
  return StreamedTask(directory, line, names, judge, std::move(found), later);
}

CheckTask StreamedTask(const std::string& directory, GroupLine& line, SharedNameResolver& names,
                       const DigestListJudge& judge, std::optional<ListedNameResolver::Found> found,
                       bool later) {
  // The task names the file; the line keeps the text it is judged by.
  CheckTask task{directory, {line.entry.kind, line.entry.name, {}}, &names};
  if (line.kind == GroupLine::Kind::kNotSupported || line.kind == GroupLine::Kind::kNoEntry) {
    task.reads = false;
    return task;
  }
  line.file = kFindLater;
  if (line.kind == GroupLine::Kind::kSfv) {
    // Found already: read as found, not looked up again.
    if (found) task.file = GivenFile{std::move(found->path), found->facts, names.folder()};
    return task;
  }
  // What was settled so far narrows what is computed; the judge decides.
  task.digests = {ReadAlgorithms(line, judge.AlgorithmsFor(line.algorithms, line.section_named)),
                  NeedsCrc(line.further), line.further.universal_newlines};
  // A name too long to look up as it stands, or in a folder that cannot be
  // read, is looked up by the check, which reports what it meets.
  if (later) return task;
  if (!found) {
    line.file = kNoFile;
    task.reads = false;  // missing
    return task;
  }
  task.file = GivenFile{std::move(found->path), found->facts, names.folder()};
  return task;
}

}  // namespace zelvo
