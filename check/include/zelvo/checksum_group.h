// The checksum files of one group (a run's arguments, or one folder of a
// tree) read once before any of them is checked, and again as each is
// checked, so that a file several of them list is read once, with every
// digest their lines need; the CRC-32 rides along in that read when an SFV
// of the group names the file too. Data only: nothing here prints.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelvo/digest.h"
#include "zelvo/digest_lines.h"
#include "zelvo/entry_check.h"
#include "zelvo/line_classifier.h"
#include "zelvo/sfv_tree.h"

namespace zelvo {

// GroupLine::file for a name that stands for no file.
inline constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);
// GroupLine::file for a name that could not be looked up (a folder that
// cannot be read): the check looks it up again and reports what it meets.
inline constexpr std::size_t kFindLater = static_cast<std::size_t>(-2);

struct GroupLine {
  enum class Kind : std::uint8_t {
    kSfv,           // an SFV entry line: its CRC stands in `entry.text`
    kDigest,        // a digest line
    kNotSupported,  // a digest line of an algorithm that cannot be computed
    kNoEntry,       // a line that should be reported as holding no entry (`note`)
  };
  Kind kind = Kind::kSfv;
  LineOutcome entry;                        // the name as listed (escapes undone)
  std::vector<DigestAlgorithm> algorithms;  // kDigest: what its digest may be in
  DigestBytes digest;                       // kDigest
  FurtherChecks further;                    // kDigest: what else the line lists
  std::string tag;                          // kNotSupported: the algorithm as written
  bool section_named = false;               // kDigest: a comment above named the likeliest
  std::size_t file = kNoFile;               // in GroupPlan::shared, or kNoFile, kFindLater
  // The line's number in its list, from 1 (a PAR2 index: the file's place in the set).
  std::uint64_t number = 0;
  // The file's size, checked beside its digest (a PAR2 index, a hashdeep list).
  std::optional<std::uint64_t> size;
  DigestLineNote note = DigestLineNote::kNone;  // kNoEntry: why it holds none
};

struct GroupList {
  std::string directory;  // where it was opened and its names resolve
  std::string name;
  ChecksumListKind kind = ChecksumListKind::kSfv;
};

// A file's key within a group: a 128-bit BLAKE3 of its path without its "."
// parts, so that two paths a hostile list makes up cannot stand for one file.
// `universal_newlines`: the file as shasum -U reads it, a file of its own.
using FileKey = std::array<std::uint8_t, 16>;
FileKey KeyOfFile(const std::string& path, bool universal_newlines = false);

// A file two or more lines of the group name, found as a check finds it: its
// first line reads it, with every digest the lines may be in.
// A bit for every row of the digest registry (81 today: the generated
// BLAKE2b rows reach far past 32); a row past the last bit is refused
// (std::out_of_range), never folded into another.
using AlgorithmBits = std::bitset<128>;

struct SharedFile {
  FileKey key{};
  AlgorithmBits digests;    // a bit per DigestAlgorithm its lines may be in
  std::uint32_t lines = 0;  // the lines of the group that name it
  bool needs_crc = false;   // an SFV line or a CRC column names it: the CRC rides along
  // Read with CR LF and CR as LF (shasum -U lines): a file of its own.
  bool universal_newlines = false;
  std::vector<DigestAlgorithm> Digests() const;
};

// What a group's check needs beyond its lists, which it reads again: the
// files several lines name, by key. Memory grows with those files alone,
// never with the lines or the length of their names.
struct GroupPlan {
  std::vector<GroupList> lists;
  std::vector<SharedFile> shared;  // in order of their keys
  // The index in `shared` of the file `key` stands for, or kNoFile.
  std::size_t Find(const FileKey& key) const;
};

// A digest list's entry, not-supported or no-entry line as a group line (no
// file found yet), numbered `number`. A line of a CRC-32 alone is checked as
// an SFV line is: its CRC stands in `entry.text`.
GroupLine GroupLineOf(DigestLine&& digest, std::uint64_t number = 0);

// Reads every list of `lists` (each by the reader its kind needs) and finds
// the files its lines name, in their folders, as an SFV check finds them. A
// file reached by two names of the same path ("a/x", "./a//x") is one file.
// What a list's lines name (every line but those holding no entry): the
// files found for them, as the check finds them, and the names of the lines
// whose file was not looked up (none is kept for a name that stands for no
// file); and whether the list was read to its end.
struct ListedNames {
  std::vector<std::string> paths;
  std::vector<std::string> names;
  bool whole = false;
};

// A list that cannot be read is passed over: its check reports why. The
// lists and names are found in the resolver's folder. With `listed`, the
// names of each list of `lists` are kept there too, in the same order.
GroupPlan PlanGroup(const std::vector<SfvToCheck>& lists, SharedNameResolver& names,
                    std::vector<ListedNames>* listed = nullptr);

// The file `line` (an entry line of a list in `directory`) names, found as
// a check finds it (`also_here`: FindListedFile's); none for a name that
// stands for no file. `later` is set instead for a name too long to look up
// as it stands, or in a folder that cannot be read: the check looks it up
// itself and reports what it meets.
std::optional<ListedNameResolver::Found> FindLineFile(SharedNameResolver& names,
                                                      const std::string& directory,
                                                      const GroupLine& line, bool also_here,
                                                      bool& later);

// What one read of a file gave: kept for every line that names it.
struct FileRead {
  bool found = false;  // read to its end; false: gone before it could be read
  std::uint32_t crc = 0;
  std::vector<std::pair<DigestAlgorithm, DigestBytes>> digests;
  std::optional<std::uint64_t> size;  // the bytes read, where a line checks its size
  const DigestBytes* Result(DigestAlgorithm algorithm) const;
};

// The digests the read of a digest line's file computes: `main` (what its
// own digest may be in) and those of its further checks.
std::vector<DigestAlgorithm> ReadAlgorithms(const GroupLine& line,
                                            std::vector<DigestAlgorithm> main);

// The read `digests` (a set fed with one file) stands for, with the results
// of `algorithms` and the CRC `crc`.
FileRead ReadOfDigests(const DigestSet& digests, std::span<const DigestAlgorithm> algorithms,
                       std::uint32_t crc);

// `path` without its "." parts and doubled slashes ("./a//b" is "a/b"), as a
// folder listing names the file; a leading '/' is dropped too.
std::string WithoutDotParts(std::string_view path);

}  // namespace zelvo
