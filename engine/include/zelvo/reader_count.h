// How many threads read files by default: every CPU the process may run on,
// but one file at a time on a spinning disk, where parallel reads make the
// head seek back and forth. The ranges of one large file are read on every
// CPU even there: the engine gives the other threads only ranges already in
// the page cache, and what must come from the disk is read by one thread in
// file order.
#pragma once

#include <sys/types.h>

#include <string>

namespace zelvo {

// True when the file system holding `path` lies on a rotational disk: the
// sysfs `queue/rotational` of its block device, or of any disk under a
// device-mapper or md device. Anything that cannot be told counts as not
// rotational. `sysfs_root` is where sysfs is mounted.
bool IsOnRotationalDisk(const std::string& path, const std::string& sysfs_root = "/sys");
// The same for the block device numbered `device` (0 major: none, not rotational).
bool IsRotationalDevice(dev_t device, const std::string& sysfs_root = "/sys");

// The default number of files read at once in `folder`.
int DefaultReaderCount(const std::string& folder, const std::string& sysfs_root = "/sys");

// The default number of threads that read the ranges of one large file,
// wherever it lies: every CPU.
int DefaultRangeReaderCount();

}  // namespace zelvo
