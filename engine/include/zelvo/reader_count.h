// How many threads read files by default: every CPU the process may run on,
// but one file at a time on a spinning disk, where parallel reads make the
// head seek back and forth. What the page cache holds is read on every CPU
// even there: the engine gives the other threads only ranges of a large file
// already in the cache, the checks hand them only batches of files whose
// sample is, and what must come from the disk is read by one thread in file
// order.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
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

// Whether every page of `length` bytes of the open file `fd` from `offset` on
// is in the page cache (cachestat, Linux 6.5), without reading or faulting
// anything in. Where the kernel cannot tell, it counts as not cached.
bool IsRangeCached(int fd, std::uint64_t offset, std::uint64_t length);

// The same for the whole of the regular file `name`, relative to the open
// folder `folder`, whose stat found `size` bytes: an open, one cachestat and
// a close. The caller has looked at it (a device or FIFO is never opened).
bool IsFileCached(const std::string& name, std::uint64_t size, int folder = AT_FDCWD);

}  // namespace zelvo
