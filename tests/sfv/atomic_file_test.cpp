#include "zelvo/atomic_file.h"

#include <sys/stat.h>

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
  ASSERT_EQ(::chmod(sfv.c_str(), 0604), 0);
  {
    AtomicFileWriter writer(sfv);
    EXPECT_TRUE(Exists(dir / writer.temp_name()));
    writer.WriteLine("; new");
    writer.WriteLine(std::string(40000, 'x'));  // past the write buffer
    EXPECT_EQ(ReadFile(sfv), "older\r\n");
    writer.Commit();
  }
  EXPECT_EQ(ReadFile(sfv), "; new\r\n" + std::string(40000, 'x') + "\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);  // the older file's permission bits
}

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
    EXPECT_THROW(writer.WriteLine("y"), FileError);
  }
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"x.sfv"});
}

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
    EXPECT_EQ(error.path(), dir / "missing/x.sfv");
  }
}

}  // namespace
}  // namespace zelvo
