#include "zelvo/posix_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "zelvo/file_error.h"

namespace zelvo {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(PosixFileTest, SizesOfAFile) {
  TempDir dir;
  const std::string file = dir / "a.r00";
  WriteFile(file, "123456789");
  EXPECT_EQ(posix_file::OpenedFileSize(file), 9u);
  EXPECT_EQ(posix_file::SizeIfKnown(file), 9u);
  const posix_file::FileStatus status = posix_file::StatusOf(file);
  EXPECT_EQ(status.size, 9u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(status.modified, st.st_mtime);
}

TEST(PosixFileTest, MissingFile) {
  TempDir dir;
  const std::string missing = dir / "missing";
  EXPECT_EQ(posix_file::SizeIfKnown(missing), std::nullopt);
  for (const auto& size_of : {+[](const std::string& p) { posix_file::OpenedFileSize(p); },
                              +[](const std::string& p) { posix_file::StatusOf(p); }}) {
    try {
      size_of(missing);
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
      EXPECT_EQ(error.error_number(), ENOENT);
    }
  }
}

TEST(PosixFileTest, ChangeDirectory) {
  TempDir dir;
  const std::filesystem::path start = std::filesystem::current_path();
  EXPECT_FALSE(posix_file::ChangeDirectory(dir / "missing"));
  EXPECT_EQ(std::filesystem::current_path(), start);
  EXPECT_TRUE(posix_file::ChangeDirectory(dir.path()));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
  ASSERT_TRUE(posix_file::ChangeDirectory(start.string()));
}

}  // namespace
}  // namespace zelvo
