// PAR2 index files as checksum lists: the File Description packets of a
// "Parity Volume Set Specification 2.0" file give each file's name, size and
// MD5. Reads and prints nothing but the file it is given; repair is left to
// par2cmdline.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo/digest.h"

namespace zelvo {

struct Par2File {
  std::string name;  // as the set names it, '/' between folders
  std::uint64_t size = 0;
  DigestBytes md5;  // of the whole file
};

struct Par2Index {
  std::vector<Par2File> files;  // in the order their packets stand, each once
  // A packet failed its MD5, or a packet's length ran past the end of the
  // file: what was readable is in `files`.
  bool damaged = false;
};

// Whether `name` is a PAR2 index file: "*.par2" in any letter case, but not a
// recovery volume "*.vol<digits>+<digits>.par2". `name` may be a path.
bool IsPar2IndexName(std::string_view name);

// Whether the bytes begin with a PAR2 packet header.
bool StartsLikePar2(std::string_view head);

// The files of the PAR2 file at `path`, or nullopt when it holds no valid File
// Description packet (not a PAR2 index: random bytes, an empty file). Memory
// stays bounded whatever the file holds; damaged packets are skipped, and the
// reading goes on at the next packet header. Throws FileError when the file
// cannot be read. A relative `path` is found in the open folder `folder`;
// `opened`, when given (>= 0), is a descriptor of it opened already, taken
// over (and closed).
std::optional<Par2Index> ReadPar2Index(const std::string& path, int folder = AT_FDCWD,
                                       int opened = -1);

}  // namespace zelvo
