// The default number of readers: the rotational answer read from a made-up
// sysfs tree laid out as the kernel lays out disks, partitions, md and dm.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"
#include "zelvo/reader_count.h"
#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own made-up tree: real folders under devices/ and links named by device
// number under dev/block. The functions under test take root_ as a parameter, so no real /sys is
// read.
class ReaderCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Disks and what stands on them, with their numbers in dev/block.
    Disk("sda", "8:0", 1);
    // sda1 spins only through its parent disk, since Partition writes no rotational file. md0
    // below has to find its answer through this same folder.
    Partition("sda", "sda1", "8:1");
    Disk("nvme0n1", "259:0", 0);
    Partition("nvme0n1", "nvme0n1p1", "259:1");
    Disk("vdb", "252:16", -1);  // no rotational flag: unknown
    // The md device's own flag says 0, so a true answer for 9:0 can come only from sda1 among its
    // slaves.
    Stacked("md0", "9:0", {"block/sda/sda1", "block/nvme0n1/nvme0n1p1"});
    Stacked("dm-0", "254:0", {"block/nvme0n1/nvme0n1p1"});
    Stacked("dm-1", "254:1", {"virtual/block/dm-0"});  // dm on dm
    Partition("md0", "md0p1", "259:7");
  }
  void Link(const std::string& number, const std::string& device) {
    // The link's target is resolved from dev/block, so "../../" leads back to root_. Creating a
    // link that already exists throws, hence a number can be linked once unless it is removed
    // first.
    fs::create_directories(root_ / "dev/block");
    fs::create_directory_symlink("../../devices/" + device, root_ / "dev/block" / number);
  }
  void Disk(const std::string& name, const std::string& number, int rotational) {
    const fs::path folder = root_ / "devices/block" / name;
    fs::create_directories(folder / "queue");
    // A negative value leaves the queue folder without its rotational file, which is the unknown
    // case.
    if (rotational >= 0) std::ofstream(folder / "queue/rotational") << rotational << "\n";
    Link(number, "block/" + name);
  }
  void Partition(const std::string& disk, const std::string& name, const std::string& number) {
    // An md disk lives under virtual/block, so md0p1 becomes devices/virtual/block/md0/md0p1,
    // while sda1 goes to devices/block/sda/sda1.
    const std::string device = (disk.starts_with("md") ? "virtual/block/" : "block/") + disk;
    fs::create_directories(root_ / "devices" / device / name);
    std::ofstream(root_ / "devices" / device / name / "partition") << "1\n";
    Link(number, device + "/" + name);
  }
  // An md or dm device (which reports itself as not rotational) over `slaves`.
  void Stacked(const std::string& name, const std::string& number,
               const std::vector<std::string>& slaves) {
    const fs::path folder = root_ / "devices/virtual/block" / name;
    fs::create_directories(folder / "slaves");
    fs::create_directories(folder / "queue");
    std::ofstream(folder / "queue/rotational") << "0\n";
    for (const std::string& slave : slaves) {
      // Four steps up from devices/virtual/block/md0/slaves reach devices, so the slave
      // "block/sda/sda1" resolves to devices/block/sda/sda1. The link itself is named sda1.
      fs::create_directory_symlink("../../../../" + slave,
                                   folder / "slaves" / fs::path(slave).filename());
    }
    Link(number, "virtual/block/" + name);
  }

  // Must stay declared before root_, whose initializer calls temp_.path().
  testing::TempDir temp_;
  fs::path root_ = temp_.path();
};

TEST_F(ReaderCountTest, RotationalAnswerOfEachKindOfDevice) {
  const struct {
    unsigned major, minor;
    bool rotational;
    const char* what;
  } cases[] = {
      {8, 0, true, "spinning disk"},
      {8, 1, true, "partition of a spinning disk"},
      {259, 0, false, "solid-state disk"},
      {259, 1, false, "its partition"},
      {9, 0, true, "md over a spinning and a solid-state partition"},
      {259, 7, true, "partition of that md device"},
      {254, 0, false, "dm over a solid-state partition"},
      {254, 1, false, "dm over that dm device"},
      {252, 16, false, "disk without a rotational flag"},
      {7, 3, false, "device sysfs does not list"},
      {0, 42, false, "no block device (tmpfs)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRotationalDevice(::makedev(c.major, c.minor), root_.string()), c.rotational)
        << c.what;
  }
}

TEST_F(ReaderCountTest, OneReaderOnASpinningDiskElseEveryCpu) {
  struct stat st {};
  ASSERT_EQ(::stat(root_.c_str(), &st), 0);
  // Major number 0 marks file systems with no block device behind them, for which the made-up tree
  // could not give an answer.
  if (::major(st.st_dev) == 0) GTEST_SKIP() << "the temporary folder lies on no block device";
  for (int rotational : {1, 0}) {
    const fs::path folder = root_ / "devices/block/here";
    fs::remove_all(folder);
    // The number must be free before Disk links it again. This matters in the first round too: if
    // the temporary folder lies on 8:1, for example, SetUp has already linked that number to sda1.
    fs::remove(root_ / "dev/block" /
               (std::to_string(::major(st.st_dev)) + ":" + std::to_string(::minor(st.st_dev))));
    Disk("here", std::to_string(::major(st.st_dev)) + ":" + std::to_string(::minor(st.st_dev)),
         rotational);
    EXPECT_EQ(IsOnRotationalDisk(root_.string(), root_.string()), rotational == 1);
    EXPECT_EQ(DefaultReaderCount(root_.string(), root_.string()),
              rotational == 1 ? 1 : UsableCpuCount());
  }
}

// What the page cache holds of a file, by range and as a whole: written,
// dropped, then its first 64 KiB read back.
TEST(PageCacheTest, CachedRangesOfAFile) {
  testing::TempDir dir;
  const std::string path = dir / "data.bin";
  constexpr std::uint64_t kSize = std::uint64_t{4} << 20;
  testing::WriteFile(path, std::string(kSize, 'd'));
  // Freshly written pages should still be in the cache, so false here is taken as a kernel that
  // cannot answer, not as a failure.
  if (!IsFileCached(path, kSize)) GTEST_SKIP() << "the kernel does not tell (cachestat)";
  EXPECT_TRUE(IsFileCached("", 0)) << "nothing to read";
  EXPECT_FALSE(IsFileCached(dir / "none", 10)) << "no file";
  // A file system that keeps its files in memory cannot drop them, and the false rows below would
  // then have no meaning.
  if (!testing::DropFromPageCache(path) || IsFileCached(path, kSize)) {
    GTEST_SKIP() << "the page cache keeps the files of this file system";
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);  // no read-ahead past what is read
  std::string block(64 << 10, '\0');
  ASSERT_EQ(::pread(fd, block.data(), block.size(), 0), static_cast<ssize_t>(block.size()));
  // The 64 KiB read ends at offset 65536. The range 4096+8192 ends at 12288 and is inside it; 32
  // KiB + 64 KiB ends at 96 KiB, so its last 32 KiB are missing and the range counts as not
  // cached.
  const struct {
    std::uint64_t offset, length;
    bool cached;
  } cases[] = {
      {0, 64 << 10, true},          // what was read
      {4096, 8192, true},           // inside it
      {0, kSize, false},            // the whole file
      {32 << 10, 64 << 10, false},  // partly read
      {1 << 20, 1 << 20, false},    // never read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRangeCached(fd, c.offset, c.length), c.cached) << c.offset << "+" << c.length;
  }
  ::close(fd);
  // The 64 KiB brought back do not make the 4 MiB file count as cached.
  EXPECT_FALSE(IsFileCached(path, kSize));
}

}  // namespace
}  // namespace zelvo
