#include "zelvo/reader_count.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <vector>

#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

enum class Spins { kYes, kNo, kUnknown };

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// `device` is a block device's folder in sysfs.
Spins DeviceSpins(const std::string& device, int depth) {
  if (depth > 8) return Spins::kUnknown;  // no real stack is this deep
  // Device-mapper and md devices: the disks under them decide.
  const std::vector<std::string> slaves = Entries(device + "/slaves");
  if (!slaves.empty()) {
    Spins answer = Spins::kUnknown;
    for (const std::string& slave : slaves) {
      const Spins spins = DeviceSpins(device + "/slaves/" + slave, depth + 1);
      if (spins == Spins::kYes) return Spins::kYes;
      if (spins == Spins::kNo) answer = Spins::kNo;
    }
    return answer;
  }
  // A partition: its disk is the folder above.
  if (Exists(device + "/partition")) return DeviceSpins(device + "/..", depth + 1);
  // Read without a stream: the first stream of a process sets up the C++
  // locale, half a megabyte of resident memory in a run of small files.
  const int fd = ::open((device + "/queue/rotational").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Spins::kUnknown;
  char flag[2] = {};
  const ssize_t got = ::read(fd, flag, sizeof flag);
  ::close(fd);
  if (got < 1 || (flag[0] != '0' && flag[0] != '1')) return Spins::kUnknown;
  return flag[0] == '1' ? Spins::kYes : Spins::kNo;
}

// cachestat(2), Linux 6.5: how many pages of a range of a file are in the
// page cache. The same number on every architecture; the C library of this
// system does not declare it yet.
#ifndef SYS_cachestat
#define SYS_cachestat 451
#endif
struct CachestatRange {
  std::uint64_t offset;
  std::uint64_t length;
};
struct Cachestat {
  std::uint64_t nr_cache;
  std::uint64_t nr_dirty;
  std::uint64_t nr_writeback;
  std::uint64_t nr_evicted;
  std::uint64_t nr_recently_evicted;
};

}  // namespace

bool IsRotationalDevice(dev_t device, const std::string& sysfs_root) {
  if (::major(device) == 0) return false;  // no block device (tmpfs, overlay, btrfs, ...)
  const std::string folder = sysfs_root + "/dev/block/" + std::to_string(::major(device)) + ":" +
                             std::to_string(::minor(device));
  return DeviceSpins(folder, 0) == Spins::kYes;
}

bool IsOnRotationalDisk(const std::string& path, const std::string& sysfs_root) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return false;
  return IsRotationalDevice(st.st_dev, sysfs_root);
}

int DefaultReaderCount(const std::string& folder, const std::string& sysfs_root) {
  const int cpus = UsableCpuCount();
  return cpus == 1 || IsOnRotationalDisk(folder, sysfs_root) ? 1 : cpus;
}

int DefaultRangeReaderCount() {
  return UsableCpuCount();
}

bool IsRangeCached(int fd, std::uint64_t offset, std::uint64_t length) {
  CachestatRange range{offset, length};
  Cachestat stat{};
  if (::syscall(SYS_cachestat, fd, &range, &stat, 0) != 0) return false;
  static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return stat.nr_cache * page >= length;
}

bool IsFileCached(const std::string& name, std::uint64_t size, int folder) {
  if (size == 0) return true;  // nothing to read
  // O_NONBLOCK: a FIFO put in the file's place since its stat must not hang the open.
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool cached = IsRangeCached(fd, 0, size);
  ::close(fd);
  return cached;
}

}  // namespace zelvo
