/*
 * Runs AtomicFileWriter against real temporary folders. A writer creates a temporary file when
 * constructed, WriteLine adds lines ending in CR LF, and Commit puts the result in the target's
 * place; Abandon, or destruction without Commit, drops it. A target that cannot be written is
 * refused by the constructor with a FileError, which carries an errno value and the path. Most
 * checks therefore come in pairs: what the target holds, and which names are left in its folder.
 */
#include "zelvo/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(AtomicFileTest, OlderFileStaysUntilCommit) {
  TempDir dir;
  const std::string sfv = dir / "x.sfv";
  WriteFile(sfv, "older\r\n");
  // Mode 0604 is one that a newly created file would hardly get from a usual umask, so finding it
  // again after Commit shows that it was carried over.
  ASSERT_EQ(::chmod(sfv.c_str(), 0604), 0);
  {
    AtomicFileWriter writer(sfv);
    EXPECT_TRUE(Exists(dir / writer.temp_name()));
    writer.WriteLine("; new");
    // With this much text the writer cannot merely be holding everything in memory, so the next
    // check shows that flushed bytes go elsewhere than to the target.
    writer.WriteLine(std::string(40000, 'x'));  // past the write buffer
    EXPECT_EQ(ReadFile(sfv), "older\r\n");
    writer.Commit();
  }
  EXPECT_EQ(ReadFile(sfv), "; new\r\n" + std::string(40000, 'x') + "\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode and keeps the permission, set-id and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0604u);  // the older file's permission bits
}

// Covers both ways to give up: the destructor alone, with an older file that must survive, and an
// explicit Abandon, with a target that must not appear.
TEST(AtomicFileTest, AbandonLeavesNothingBehind) {
  TempDir dir;
  const std::string sfv = dir / "x.sfv";
  WriteFile(sfv, "older\r\n");
  {
    AtomicFileWriter writer(sfv);
    writer.WriteLine(std::string(40000, 'x'));
  }  // never committed
  EXPECT_EQ(ReadFile(sfv), "older\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});

  {
    AtomicFileWriter writer(dir / "new.sfv");
    writer.WriteLine("x");
    writer.Abandon();
    // Lines written after Abandon have nowhere to go, so the writer throws instead of losing them
    // silently.
    EXPECT_THROW(writer.WriteLine("y"), FileError);
  }
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});
}

// Both writers are open at once on the same missing target. Different temporary names keep their
// lines apart, and the later Commit replaces the result of the earlier one.
TEST(AtomicFileTest, NewFileAndTwoWritersSideBySide) {
  TempDir dir;
  AtomicFileWriter first(dir / "a.sfv");
  AtomicFileWriter second(dir / "a.sfv");
  EXPECT_NE(first.temp_name(), second.temp_name());
  first.WriteLine("first");
  second.WriteLine("second");
  first.Commit();
  second.Commit();
  EXPECT_EQ(ReadFile(dir / "a.sfv"), "second\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.sfv"});
}

TEST(AtomicFileTest, FolderThatDoesNotExist) {
  TempDir dir;
  try {
    AtomicFileWriter writer(dir / "missing/x.sfv");
    FAIL() << "created a file in a missing folder";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ENOENT);
    // The error names the path the caller asked for, not the temporary file that could not be
    // created.
    EXPECT_EQ(error.path(), dir / "missing/x.sfv");
  }
}

// The writer has to follow the link and replace the file at its end; renaming over the link itself
// would turn it into a regular file and leave the real target stale.
TEST(AtomicFileTest, WritesThroughSymbolicLinks) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  WriteFile(dir / "real/x.sfv", "older\r\n");
  struct Case {
    const char* what;
    std::string link_target;
    std::string written;  // the file that receives the lines
  };
  const std::vector<Case> cases = {
      {"a link into another folder", "real/x.sfv", dir / "real/x.sfv"},
      {"a link to a link", "second.sfv", dir / "real/x.sfv"},
      {"a dangling link", "real/new.sfv", dir / "real/new.sfv"},
      {"an absolute link", dir / "real/abs.sfv", dir / "real/abs.sfv"},
  };
  // Used by the second case: link.sfv leads to second.sfv, which leads to real/x.sfv.
  ASSERT_EQ(::symlink("real/x.sfv", (dir / "second.sfv").c_str()), 0);
  for (const Case& c : cases) {
    ::unlink((dir / "link.sfv").c_str());
    ASSERT_EQ(::symlink(c.link_target.c_str(), (dir / "link.sfv").c_str()), 0);
    {
      AtomicFileWriter writer(dir / "link.sfv");
      // Each case writes its own description, so the first two cases, which share real/x.sfv,
      // cannot pass on the other's content.
      writer.WriteLine(c.what);
      writer.Commit();
    }
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report the regular file.
    ASSERT_EQ(::lstat((dir / "link.sfv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
    EXPECT_EQ(ReadFile(c.written), std::string(c.what) + "\r\n");
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"link.sfv", "real", "second.sfv"}))
        << c.what;
  }
  EXPECT_EQ(FolderNames(dir / "real"), (std::vector<std::string>{"abs.sfv", "new.sfv", "x.sfv"}));

  ::unlink((dir / "link.sfv").c_str());
  // A link to itself never reaches a file, so resolving it has to end with ELOOP rather than loop
  // on.
  ASSERT_EQ(::symlink("link.sfv", (dir / "link.sfv").c_str()), 0);
  try {
    AtomicFileWriter writer(dir / "link.sfv");
    FAIL() << "wrote through a link cycle";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ELOOP);
  }
}

TEST(AtomicFileTest, NeverReplacesWhatIsNotARegularFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.sfv").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir / "sub.sfv").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("pipe.sfv", (dir / "link.sfv").c_str()), 0);
  // A regular file used as a folder in one of the paths below, which gives ENOTDIR.
  WriteFile(dir / "file", "x");
  struct Case {
    std::string path;
    int error;
  };
  // The overlong name has 256 + 4 = 260 bytes, above the usual limit of 255. A folder is refused
  // with and without the trailing slash.
  const std::vector<Case> cases = {
      {"/dev/null", EEXIST},       // a device, even for root
      {dir / "pipe.sfv", EEXIST},  // a FIFO
      {dir / "link.sfv", EEXIST},  // a link to a FIFO
      {dir / "sub.sfv", EISDIR},       {dir / "sub.sfv/", EISDIR},
      {dir / "file/x.sfv", ENOTDIR},   {dir / (std::string(256, 'n') + ".sfv"), ENAMETOOLONG},
      {dir / "missing/x.sfv", ENOENT},
  };
  for (const Case& c : cases) {
    try {
      AtomicFileWriter writer(c.path);
      FAIL() << "would replace " << c.path;
    } catch (const FileError& error) {
      EXPECT_EQ(error.error_number(), c.error) << c.path;
      // For link.sfv this is the link's path, not that of the FIFO behind it.
      EXPECT_EQ(error.path(), c.path);
    }
  }
  // All four entries are still there and no temporary file has joined them.
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{"file", "link.sfv", "pipe.sfv", "sub.sfv"}));
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(AtomicFileTest, FileTheUserMayNotWriteStays) {
  const auto nobody = testing::UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run a part as the user nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(dir.path().c_str(), nobody->uid, nobody->gid), 0);
  if (!testing::CanReach(*nobody, dir.path())) GTEST_SKIP() << "nobody cannot reach " << dir.path();
  const std::string sfv = dir / "x.sfv";
  WriteFile(sfv, "older\r\n");
  ASSERT_EQ(::chown(sfv.c_str(), nobody->uid, nobody->gid), 0);
  // Root ignores permission bits, so the read-only mode means something only when the writer runs
  // as the file's owner, as it does below.
  ASSERT_EQ(::chmod(sfv.c_str(), 0444), 0);
  // The folder is the user's, so a rename would succeed: the writer must refuse first.
  const int status = testing::RunAs(*nobody, [&] {
    try {
      AtomicFileWriter writer(sfv);
      return 1;
    } catch (const FileError& error) {
      return error.error_number() == EACCES ? 0 : 2;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(sfv), "older\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});
}

TEST(AtomicFileTest, ReplacedFileKeepsOwnerAndGroup) {
  const auto nobody = testing::UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to give a file to the user nobody";
  TempDir dir;
  const std::string sfv = dir / "x.sfv";
  WriteFile(sfv, "older\r\n");
  // The writer runs as root, so its new file would belong to root unless owner and group are taken
  // over from the older one.
  ASSERT_EQ(::chown(sfv.c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_EQ(::chmod(sfv.c_str(), 0640), 0);
  {
    AtomicFileWriter writer(sfv);
    writer.WriteLine("new");
    writer.Commit();
  }
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->uid);
  EXPECT_EQ(st.st_gid, nobody->gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(sfv), "new\r\n");
}

TEST(AtomicFileTest, TemporaryNames) {
  TempDir dir;
  AtomicFileWriter writer(dir / "x.sfv");
  EXPECT_TRUE(IsTemporaryName(writer.temp_name()));
  EXPECT_EQ(writer.temp_path(), dir / writer.temp_name());
  // Each name breaks the form in one way: too few characters in the middle, a longer suffix, no
  // leading dot, capitals, a dot among the eight characters, and an ordinary list name.
  for (const char* name : {".zelvo-abc.part", ".zelvo-abcdefgh.parts", "zelvo-abcdefgh.part",
                           ".zelvo-ABCDEFGH.part", ".zelvo-abcd.fgh.part", "x.sfv"}) {
    EXPECT_FALSE(IsTemporaryName(name)) << name;
  }
  writer.Abandon();
  // An empty path tells callers that there is no temporary file any more.
  EXPECT_EQ(writer.temp_path(), "");
}

}  // namespace
}  // namespace zelvo
