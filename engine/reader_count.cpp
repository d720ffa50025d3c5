#include "zelvo/reader_count.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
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
  std::ifstream flag(device + "/queue/rotational");
  int value = -1;
  if (!(flag >> value)) return Spins::kUnknown;
  return value == 1 ? Spins::kYes : Spins::kNo;
}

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

}  // namespace zelvo
