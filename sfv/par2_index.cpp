/*
 * Reads the list of files (name, size, MD5) that a PAR2 file describes, and tells index files from
 * recovery volumes by name. Par2Reader walks the packets from header to header, checks and keeps
 * the File Description ones, and steps over the others by their length. Where a packet does not
 * hold together it marks the index damaged and searches for the next magic, so one broken stretch
 * does not hide the files after it. Reads go by absolute offset and leave the descriptor's own
 * position alone.
 */
#include "zelvo/par2_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>

#include "zelvo/ascii_case.h"
#include "zelvo/file_error.h"
#include "zelvo/posix_file.h"

namespace zelvo {
namespace {

// The length is given because of the NUL inside: without it the view would end after "PAR2".
constexpr std::string_view kMagic{"PAR2\0PKT", 8};
constexpr std::string_view kFileDescriptionType{"PAR 2.0\0FileDesc", 16};
// A packet header: magic, length, packet MD5, recovery set ID, type.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kHashedFrom = 32;  // the packet MD5 covers the set ID onwards
// A File Description body: file ID, MD5, MD5 of the first 16 KiB, length, name.
constexpr std::size_t kNameOffset = 56;
// Names longer than this are no real file's: such a packet is taken as damaged.
constexpr std::size_t kLongestName = 65536;
constexpr std::size_t kScanChunk = 65536;

// The highest byte goes in first, so bytes 01 02 followed by six zeros give 0x0201 = 513 on a host
// of either byte order.
std::uint64_t LittleEndian64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

class Par2Reader {
 public:
  Par2Reader(int fd, std::string path, std::uint64_t size)
      : fd_(fd), path_(std::move(path)), size_(size) {}

  // Can run only once per reader, since the result is moved out at the end.
  Par2Index Read() {
    std::uint64_t at = 0;
    bool resync = false;
    while (true) {
      if (resync && !FindMagic(at)) break;
      resync = false;
      if (at + kHeaderSize > size_) {
        // Ending exactly at the file's size is a clean end; 1 to 63 bytes left over are a cut-off
        // packet.
        if (at < size_) index_.damaged = true;
        break;
      }
      std::array<unsigned char, kHeaderSize> header{};
      ReadAt(header.data(), header.size(), at);
      if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
        index_.damaged = true;
        resync = true;
        // One byte on, or FindMagic would find this same packet again and the loop would not end.
        ++at;
        continue;
      }
      const std::uint64_t length = LittleEndian64(header.data() + 8);
      // The header fits, so size_ - at cannot wrap. The lower bound also keeps body_size from
      // wrapping and makes every jump move forward.
      if (length < kHeaderSize || length % 4 != 0 || length > size_ - at) {
        index_.damaged = true;
        resync = true;
        ++at;
        continue;
      }
      const std::string_view type(reinterpret_cast<const char*>(header.data()) + 48, 16);
      // Only this type has its MD5 checked; other packets are passed over on the strength of their
      // length field.
      if (type == kFileDescriptionType && !TakeFileDescription(header, at, length)) {
        index_.damaged = true;
        resync = true;
        ++at;
        continue;
      }
      at += length;
    }
    return std::move(index_);
  }

 private:
  // A File Description packet at `at`; false when it is damaged.
  bool TakeFileDescription(const std::array<unsigned char, kHeaderSize>& header, std::uint64_t at,
                           std::uint64_t length) {
    const std::uint64_t body_size = length - kHeaderSize;
    // Checked before the body is allocated, so a wild length field cannot ask for a huge buffer. A
    // body of exactly 56 bytes has no room for a name.
    if (body_size <= kNameOffset || body_size > kNameOffset + kLongestName) return false;
    std::string body(static_cast<std::size_t>(body_size), '\0');
    ReadAt(reinterpret_cast<unsigned char*>(body.data()), body.size(), at + kHeaderSize);
    Digest md5(DigestAlgorithm::kMd5);
    md5.Update(header.data() + kHashedFrom, kHeaderSize - kHashedFrom);
    md5.Update(body);
    const DigestBytes sum = md5.Finish();
    // Compared before the file ID is noted, so a copy with a wrong MD5 does not keep a later
    // intact copy from being taken.
    if (!std::equal(sum.begin(), sum.end(), header.begin() + 16)) return false;

    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const std::string id(body.data(), 16);
    if (!seen_.insert(id).second) return true;  // the same file described again
    Par2File file;
    file.md5.assign(bytes + 16, bytes + 32);
    file.size = LittleEndian64(bytes + 48);
    std::string_view name(body.data() + kNameOffset, body.size() - kNameOffset);
    name = name.substr(0, name.find('\0'));  // padded with NULs to a multiple of 4
    if (name.empty()) return false;
    file.name.assign(name);
    index_.files.push_back(std::move(file));
    return true;
  }

  // Moves `at` to the next packet header from it on; false when none follows.
  bool FindMagic(std::uint64_t& at) {
    std::string chunk;
    while (at < size_) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kScanChunk, size_ - at));
      chunk.resize(want);
      ReadAt(reinterpret_cast<unsigned char*>(chunk.data()), want, at);
      const std::size_t found = chunk.find(kMagic);
      if (found != std::string::npos) {
        at += found;
        return true;
      }
      // Too short to hold the 8-byte magic; going on would also make the step below wrap for fewer
      // than 7 bytes.
      if (want < kMagic.size()) return false;
      // A full chunk moves on by 65536 - 7 = 65529 bytes, so the last 7 are read again at the
      // start of the next.
      at += want - (kMagic.size() - 1);  // a header may straddle two chunks
      if (want < kScanChunk) return false;
    }
    return false;
  }

  void ReadAt(unsigned char* buffer, std::size_t size, std::uint64_t at) {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(at + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError(errno, path_);
      }
      // The caller only asks for bytes within the size taken at open, so an early end means the
      // file has shrunk.
      if (n == 0) throw FileError::ChangedWhileRead(path_);
      got += static_cast<std::size_t>(n);
    }
  }

  const int fd_;
  const std::string path_;
  const std::uint64_t size_;
  Par2Index index_;
  std::set<std::string> seen_;  // file IDs
};

}  // namespace

// "a.par2" and "a.vol3.par2" are index names, "a.vol003+04.par2" is not; nor is a bare ".par2",
// which has nothing before the extension.
bool IsPar2IndexName(std::string_view name) {
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (name.size() <= 5 || AsciiLower(name.substr(name.size() - 5)) != ".par2") return false;
  name.remove_suffix(5);
  // ".vol<digits>+<digits>" before the extension makes a recovery volume.
  const std::size_t vol = AsciiLower(name).rfind(".vol");
  if (vol == std::string_view::npos) return true;
  const std::string_view counts = name.substr(vol + 4);
  const std::size_t plus = counts.find('+');
  const auto digits = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return plus == std::string_view::npos ||
         !(digits(counts.substr(0, plus)) && digits(counts.substr(plus + 1)));
}

bool StartsLikePar2(std::string_view head) {
  return head.starts_with(kMagic);
}

// Takes over `opened` when it is 0 or more and opens `path` otherwise. Gives nothing when no file
// description was found, whether or not damage was seen; throws FileError when the file cannot be
// read or is not a regular file.
std::optional<Par2Index> ReadPar2Index(const std::string& path, int folder, int opened) {
  posix_file::UniqueFd fd(opened >= 0 ? opened : posix_file::OpenForReading(path, folder));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw FileError(EINVAL, path);
  Par2Index index = Par2Reader(fd.get(), path, static_cast<std::uint64_t>(st.st_size)).Read();
  if (index.files.empty()) return std::nullopt;
  return index;
}

}  // namespace zelvo
