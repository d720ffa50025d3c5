#include "zelvo/checksum_group.h"

#include <limits.h>

#include <algorithm>
#include <unordered_map>

#include "zelvo/digest_list_check.h"
#include "zelvo/list_entries.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {
namespace {

// The same file whatever route its path takes within the run's folders.
std::string PathKey(const std::string& path) {
  return path.starts_with('/') ? "/" + WithoutDotParts(path) : WithoutDotParts(path);
}

class Planner {
 public:
  explicit Planner(SharedNameResolver& names) : names_(names) {}

  GroupPlan Plan(const std::vector<SfvToCheck>& lists) {
    for (const SfvToCheck& where : lists) {
      GroupList& list = plan_.lists.emplace_back();
      list.directory = where.directory;
      list.name = where.name;
      list.kind = where.kind;
      try {
        ListEntryReader entries(where);
        for (GroupLine line; entries.Next(line);) {
          GroupLine& kept = list.lines.emplace_back(std::move(line));
          if (kept.kind == GroupLine::Kind::kSfv || kept.kind == GroupLine::Kind::kDigest) {
            Find(kept, list.directory,
                 where.names_also_here && kept.kind == GroupLine::Kind::kDigest);
          }
        }
      } catch (const FileError&) {
        list.error = std::current_exception();
      }
    }
    return std::move(plan_);
  }

 private:
  // Finds the file of `line` and adds what the line needs of its read;
  // `also_here`: in the current folder too (FindListedFile).
  void Find(GroupLine& line, const std::string& directory, bool also_here) {
    // A name too long to look up as it stands is left to the check's own
    // folder-by-folder lookup.
    if (directory.size() + line.entry.name.size() >= PATH_MAX) {
      line.file = kFindLater;
      return;
    }
    // A name another line of the group gave in the same folder is not
    // looked up again.
    std::string listed = directory;
    listed.push_back(also_here ? '\1' : '\0');
    listed += line.entry.name;
    // A line read with universal newlines needs a read of its own.
    const bool universal = line.further.universal_newlines;
    if (universal) listed.append("\0U", 2);
    const auto [named, new_name] = names_seen_.try_emplace(std::move(listed), kNoFile);
    if (new_name) {
      std::optional<ListedNameResolver::Found> found;
      try {
        found = FindListedFile(names_, directory, line.entry.name, also_here);
      } catch (const FileError&) {
        found = std::nullopt;
        named->second = kFindLater;
      }
      if (found) {
        std::string key = PathKey(found->path);
        if (universal) key.append("\0U", 2);
        const auto [at, added] = files_.try_emplace(std::move(key), plan_.files.size());
        if (added) {
          plan_.files.push_back({std::move(found->path), found->facts, {}, 0, false, universal});
        }
        named->second = at->second;
      }
    }
    line.file = named->second;
    if (line.file == kNoFile || line.file == kFindLater) return;
    GroupFile& file = plan_.files[line.file];
    ++file.lines;
    if (line.kind == GroupLine::Kind::kSfv || NeedsCrc(line.further)) file.needs_crc = true;
    const auto add = [&file](DigestAlgorithm algorithm) {
      if (std::find(file.digests.begin(), file.digests.end(), algorithm) == file.digests.end()) {
        file.digests.push_back(algorithm);
      }
    };
    for (const DigestAlgorithm algorithm : line.algorithms) add(algorithm);
    for (const ListedDigest& further : line.further.digests) {
      for (const DigestAlgorithm algorithm : further.algorithms) add(algorithm);
    }
  }

  SharedNameResolver& names_;
  GroupPlan plan_;
  std::unordered_map<std::string, std::size_t> files_;  // path key -> plan_.files
  // Folder, NUL (or 1 when also looked for here), name as listed ->
  // plan_.files, kNoFile or kFindLater.
  std::unordered_map<std::string, std::size_t> names_seen_;
};

}  // namespace

GroupLine GroupLineOf(DigestLine&& digest, std::uint64_t number) {
  GroupLine line;
  line.number = number;
  if (digest.kind == DigestLineKind::kComment) {
    line.kind = GroupLine::Kind::kNoEntry;
    line.entry.text = std::move(digest.text);
    line.note = digest.note;
    return line;
  }
  line.entry.kind = LineKind::kEntry;
  line.entry.name = std::move(digest.name);
  if (digest.kind == DigestLineKind::kNotSupported) {
    line.kind = GroupLine::Kind::kNotSupported;
    line.tag = std::move(digest.tag);
    return line;
  }
  if (digest.algorithms.empty() && digest.further.crc) {
    line.entry.text = FormatCrc(*digest.further.crc);
    line.tag = std::move(digest.tag);  // "CRC32": a digest list's line, shown as one
    return line;
  }
  line.kind = GroupLine::Kind::kDigest;
  line.algorithms = std::move(digest.algorithms);
  line.section_named = digest.section_named;
  line.digest = std::move(digest.digest);
  line.further = std::move(digest.further);
  // A size the line lists (hashdeep's) is checked as a PAR2 index's is.
  line.size = line.further.size;
  line.further.size.reset();
  return line;
}

std::vector<DigestAlgorithm> ReadAlgorithms(const GroupLine& line,
                                            std::vector<DigestAlgorithm> main) {
  if (line.further.digests.empty()) return main;
  return WithFurtherAlgorithms(std::move(main), line.further);
}

GroupPlan PlanGroup(const std::vector<SfvToCheck>& lists, SharedNameResolver& names) {
  return Planner(names).Plan(lists);
}

const DigestBytes* FileRead::Result(DigestAlgorithm algorithm) const {
  for (const auto& [computed, bytes] : digests) {
    if (computed == algorithm) return &bytes;
  }
  return nullptr;
}

FileRead ReadOfDigests(const DigestSet& digests, std::span<const DigestAlgorithm> algorithms,
                       std::uint32_t crc) {
  FileRead read;
  read.found = digests.finished();
  if (!read.found) return read;
  read.crc = crc;
  read.size = digests.size();
  for (const DigestAlgorithm algorithm : algorithms) {
    if (const DigestBytes* result = digests.Result(algorithm)) {
      read.digests.emplace_back(algorithm, *result);
    }
  }
  return read;
}

std::string WithoutDotParts(std::string_view path) {
  std::string plain;
  for (std::string_view rest = path; !rest.empty();) {
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    if (part.empty() || part == ".") continue;
    if (!plain.empty()) plain += '/';
    plain.append(part);
  }
  return plain;
}

}  // namespace zelvo
