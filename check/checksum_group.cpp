/*
 * Works out which files are named by two or more lines of a group of checksum lists. PlanGroup
 * resolves each line's name through the shared resolver, turns the path found into a hash key and
 * merges records of equal keys. What remains is sorted by key, which the binary search of
 * GroupPlan::Find relies on. GroupLineOf brings a parsed digest line into the form that planning
 * and judging both take, and ReadOfDigests keeps the results of a finished read for the judging.
 */
#include "zelvo/checksum_group.h"

#include <limits.h>

#include <algorithm>
#include <cstring>

#include "zelvo/digest_list_check.h"
#include "zelvo/list_entries.h"
#include "zelvo/sfv_lines.h"

namespace zelvo {
namespace {

// The same file whatever route its path takes within the run's folders.
std::string PathKey(const std::string& path) {
  // WithoutDotParts drops a leading slash, so it is put back here: "/a/b" and "a/b" must not share
  // a key. A ".." part stays, so "a/../b" and "b" have two keys.
  return path.starts_with('/') ? "/" + WithoutDotParts(path) : WithoutDotParts(path);
}

AlgorithmBits BitsOf(const std::vector<DigestAlgorithm>& algorithms) {
  AlgorithmBits bits;
  for (const DigestAlgorithm algorithm : algorithms) bits.set(static_cast<std::size_t>(algorithm));
  return bits;
}

// Counts the lines naming each file: one record per line found, merged by
// key whenever the records fill what was set aside for them, so that memory
// follows the files named, not the lines.
class Planner {
 public:
  explicit Planner(SharedNameResolver& names) : names_(names) {}

  GroupPlan Plan(const std::vector<SfvToCheck>& lists, std::vector<ListedNames>* listed) {
    GroupPlan plan;
    for (const SfvToCheck& where : lists) {
      plan.lists.push_back({where.directory, where.name, where.kind});
      // Added before the list is read, so that an unreadable list still has its element and the
      // order matches `lists`. The pointer holds for this list's turn alone, as the next
      // emplace_back may move the elements.
      ListedNames* kept = listed != nullptr ? &listed->emplace_back() : nullptr;
      try {
        ListEntryReader entries(where, {}, names_.folder());
        for (GroupLine line; entries.Next(line);) {
          if (line.kind == GroupLine::Kind::kSfv || line.kind == GroupLine::Kind::kDigest) {
            Count(line, where.directory,
                  where.names_also_here && line.kind == GroupLine::Kind::kDigest, kept);
          } else if (kept != nullptr && line.kind == GroupLine::Kind::kNotSupported) {
            kept->names.push_back(std::move(line.entry.name));
          }
        }
        if (kept != nullptr) kept->whole = true;
      } catch (const FileError&) {
        // Its check reads it again and reports why it cannot.
      }
    }
    // Has to come before the erase: records not yet merged count one line each, so a shared file
    // could be dropped as if it were named once. Erasing keeps the key order.
    Merge();
    std::erase_if(records_, [](const SharedFile& file) { return file.lines < 2; });
    records_.shrink_to_fit();
    plan.shared = std::move(records_);
    return plan;
  }

 private:
  // `also_here`: looked for in the current folder too (FindListedFile).
  // `kept`: where the line's file (or its name, when not looked up) goes too.
  void Count(const GroupLine& line, const std::string& directory, bool also_here,
             ListedNames* kept) {
    bool later = false;
    const std::optional<ListedNameResolver::Found> found =
        FindLineFile(names_, directory, line, also_here, later);
    if (kept != nullptr) {
      if (found) {
        kept->paths.push_back(found->path);
      } else if (later) {
        kept->names.push_back(line.entry.name);
      }
    }
    if (!found) return;
    // Merges when the vector is full and has at least doubled since the last merge. If a merge
    // leaves 600 of 1000 records, the vector grows when 1000 is reached again (1000 < 1200); if it
    // leaves 100, it merges again at 1000. Without the second test, mostly distinct files would
    // cause a sort every few lines.
    if (records_.size() == records_.capacity() && records_.size() >= 2 * merged_) {
      Merge();
      merged_ = records_.size();
    }
    // A line read with universal newlines needs a read of its own.
    const bool universal = line.further.universal_newlines;
    AlgorithmBits digests = BitsOf(line.algorithms);
    for (const ListedDigest& further : line.further.digests) digests |= BitsOf(further.algorithms);
    records_.push_back({KeyOfFile(found->path, universal), digests, 1,
                        line.kind == GroupLine::Kind::kSfv || NeedsCrc(line.further), universal});
  }

  // One record per key, in order of the keys.
  void Merge() {
    std::sort(records_.begin(), records_.end(),
              [](const SharedFile& a, const SharedFile& b) { return a.key < b.key; });
    auto kept = records_.begin();
    for (auto at = records_.begin(); at != records_.end(); ++at) {
      // `kept` is one past the last record kept, so kept - 1 is valid from the second record on.
      // With keys A, A, B the second A is folded into slot 0, B is copied to slot 1 and the erase
      // drops slot 2.
      if (at != records_.begin() && at->key == (kept - 1)->key) {
        SharedFile& into = *(kept - 1);
        into.digests |= at->digests;
        into.lines += at->lines;
        into.needs_crc = into.needs_crc || at->needs_crc;
      } else {
        *kept++ = *at;
      }
    }
    records_.erase(kept, records_.end());
  }

  SharedNameResolver& names_;
  std::vector<SharedFile> records_;
  std::size_t merged_ = 0;  // records left by the last merge
};

}  // namespace

// The suffix's length is given as 2 because the literal starts with a NUL and would otherwise
// count as empty. The key is the first 16 bytes of the digest.
FileKey KeyOfFile(const std::string& path, bool universal_newlines) {
  Digest digest(DigestAlgorithm::kBlake3);
  digest.Update(PathKey(path));
  // No path holds a NUL: the suffix keeps the two reads of one file apart.
  if (universal_newlines) digest.Update(std::string_view("\0U", 2));
  const DigestBytes bytes = digest.Finish();
  FileKey key{};
  std::memcpy(key.data(), bytes.data(), std::min(bytes.size(), key.size()));
  return key;
}

std::vector<DigestAlgorithm> SharedFile::Digests() const {
  std::vector<DigestAlgorithm> algorithms;
  for (std::size_t bit = 0; bit < digests.size(); ++bit) {
    if (digests.test(bit)) algorithms.push_back(static_cast<DigestAlgorithm>(bit));
  }
  return algorithms;
}

std::size_t GroupPlan::Find(const FileKey& key) const {
  const auto at =
      std::lower_bound(shared.begin(), shared.end(), key,
                       [](const SharedFile& file, const FileKey& k) { return file.key < k; });
  return at != shared.end() && at->key == key ? static_cast<std::size_t>(at - shared.begin())
                                              : kNoFile;
}

std::optional<ListedNameResolver::Found> FindLineFile(SharedNameResolver& names,
                                                      const std::string& directory,
                                                      const GroupLine& line, bool also_here,
                                                      bool& later) {
  later = false;
  // PATH_MAX counts the closing NUL, so a joined path of PATH_MAX - 1 characters still fits. The
  // directory's length is counted even for an absolute name.
  if (directory.size() + line.entry.name.size() >= PATH_MAX) {
    later = true;
    return std::nullopt;
  }
  try {
    return FindListedFile(names, directory, line.entry.name, also_here);
  } catch (const FileError&) {
    later = true;
    return std::nullopt;
  }
}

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
  // The kind stays kSfv, its default, so JudgeEntry compares the CRC through `entry.text`; that is
  // why the number is turned back into text.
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
  // Cleared once copied, so that the size is held in one place; both steps must follow the move of
  // `further`.
  line.further.size.reset();
  return line;
}

std::vector<DigestAlgorithm> ReadAlgorithms(const GroupLine& line,
                                            std::vector<DigestAlgorithm> main) {
  if (line.further.digests.empty()) return main;
  return WithFurtherAlgorithms(std::move(main), line.further);
}

GroupPlan PlanGroup(const std::vector<SfvToCheck>& lists, SharedNameResolver& names,
                    std::vector<ListedNames>* listed) {
  return Planner(names).Plan(lists, listed);
}

// The pointer leads into `digests`, so it holds while this FileRead lives and that vector is
// unchanged; null means no result is kept for the algorithm.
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
    // With no slash left, the part is the whole rest, and the clamp below keeps remove_prefix from
    // going past the end.
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    if (part.empty() || part == ".") continue;
    // The slash goes in before a later part, so none leads or trails: "./a//b/" gives "a/b", and
    // "/" or "." gives an empty string.
    if (!plain.empty()) plain += '/';
    plain.append(part);
  }
  return plain;
}

}  // namespace zelvo
