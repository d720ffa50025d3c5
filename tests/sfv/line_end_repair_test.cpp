#include "zelvo/line_end_repair.h"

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
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs the transform over `input` cut into blocks of `block` bytes.
std::string TransformInBlocks(const std::string& input, std::size_t block) {
  LineEndRepairer repairer;
  std::string output;
  std::vector<char> out(2 * block);
  for (std::size_t at = 0; at < input.size(); at += block) {
    const std::size_t n = std::min(block, input.size() - at);
    output.append(out.data(), repairer.Transform(input.data() + at, n, out.data()));
  }
  return output;
}

TEST(LineEndRepairTest, TransformPutsACrBeforeEveryBareLf) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\nx", "\r\nx"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\n", "a\rb\r\n"},  // lone CR stays
      {"\n\r", "\r\n\r"},      // LF CR becomes CR LF CR
      {"\n\n", "\r\n\r\n"},
      {"\r\r\n", "\r\r\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{32000}}) {
      EXPECT_EQ(TransformInBlocks(c.input, block), c.output) << "block " << block;
    }
  }
}

TEST(LineEndRepairTest, FirstBlockDecides) {
  EXPECT_TRUE(HasBareLf("\n", 1));
  EXPECT_TRUE(HasBareLf("a\r\nb\n", 5));
  EXPECT_FALSE(HasBareLf("a\r\nb\r", 5));
  EXPECT_FALSE(HasBareLf("", 0));
}

struct FileCase {
  const char* what;
  std::string before;
  std::string after;
};

std::vector<FileCase> FileCases() {
  const std::string block_less_one(kRepairBlockSize - 1, 'x');
  const std::string clean_block(kRepairBlockSize, 'y');
  return {
      {"all CR LF: untouched", "a b\r\nc d\r\n", "a b\r\nc d\r\n"},
      {"all bare LF", "a b\nc d\n", "a b\r\nc d\r\n"},
      {"leading LF", "\nab", "\r\nab"},
      {"mixed ends: only bare LFs change", "a\r\nb\nc\rd\n", "a\r\nb\r\nc\rd\r\n"},
      {"LF CR", "a\n\rb", "a\r\n\rb"},
      {"empty file", "", ""},
      // CR as the last byte of the first block, LF first in the second: one pair.
      {"CR LF across blocks", "\n" + block_less_one.substr(1) + "\r\nz\n",
       "\r\n" + block_less_one.substr(1) + "\r\nz\r\n"},
      {"bare LF only after the first block: untouched", clean_block + "\nz\n",
       clean_block + "\nz\n"},
      {"repaired in full past the first block", "a\n" + clean_block + "\nz",
       "a\r\n" + clean_block + "\r\nz"},
  };
}

TEST(LineEndRepairTest, RepairsFilesInPlace) {
  for (const FileCase& c : FileCases()) {
    TempDir dir;
    const std::string sfv = dir / "release.sfv";
    WriteFile(sfv, c.before);
    struct stat before {};
    ASSERT_EQ(::stat(sfv.c_str(), &before), 0);

    RepairLineEnds(sfv);

    EXPECT_EQ(ReadFile(sfv), c.after) << c.what;
    EXPECT_FALSE(Exists(sfv + ".tmp")) << c.what;
    struct stat after {};
    ASSERT_EQ(::stat(sfv.c_str(), &after), 0);
    if (c.before == c.after) {
      EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": rewritten";
    }
  }
}

TEST(LineEndRepairTest, KeepsPermissionBits) {
  TempDir dir;
  const std::string sfv = dir / "release.sfv";
  WriteFile(sfv, "a\nb\n");
  ASSERT_EQ(::chmod(sfv.c_str(), 0640), 0);
  RepairLineEnds(sfv);
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LineEndRepairTest, LeftoverTempFileIsReplaced) {
  TempDir dir;
  const std::string sfv = dir / "release.sfv";
  WriteFile(sfv, "a\nb\n");
  WriteFile(sfv + ".tmp", "old leftover that is longer than the repaired file");
  RepairLineEnds(sfv);
  EXPECT_EQ(ReadFile(sfv), "a\r\nb\r\n");
  EXPECT_FALSE(Exists(sfv + ".tmp"));
}

TEST(LineEndRepairTest, PlantedTempLinkIsNotFollowed) {
  TempDir dir;
  const std::string sfv = dir / "release.sfv";
  const std::string target = dir / "precious.txt";
  WriteFile(sfv, "a\nb\n");
  WriteFile(target, "keep me");
  ASSERT_EQ(::symlink(target.c_str(), (sfv + ".tmp").c_str()), 0);
  RepairLineEnds(sfv);
  EXPECT_EQ(ReadFile(target), "keep me");
  EXPECT_EQ(ReadFile(sfv), "a\r\nb\r\n");
  EXPECT_FALSE(Exists(sfv + ".tmp"));
}

TEST(LineEndRepairTest, MissingFileIsAnError) {
  TempDir dir;
  try {
    RepairLineEnds(dir / "missing.sfv");
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), ENOENT);
  }
}

TEST(LineEndRepairTest, UnprivilegedUser) {
  const auto nobody = testing::UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run a part as the user nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (!testing::CanReach(*nobody, dir.path())) GTEST_SKIP() << "nobody cannot reach " << dir.path();
  const std::string sfv = dir / "release.sfv";
  WriteFile(sfv, "a\nb\n");

  // A file the user may not write is left alone, without an error.
  ASSERT_EQ(::chmod(sfv.c_str(), 0644), 0);
  EXPECT_EQ(testing::RunAs(*nobody,
                           [&] {
                             try {
                               RepairLineEnds(sfv);
                               return 0;
                             } catch (const FileError&) {
                               return 1;
                             }
                           }),
            0);
  EXPECT_EQ(ReadFile(sfv), "a\nb\n");

  // A file the user may write in a folder the user may not write: the copy
  // cannot be made, which is an error, and the file is unchanged.
  ASSERT_EQ(::chown(sfv.c_str(), nobody->uid, nobody->gid), 0);
  EXPECT_EQ(testing::RunAs(*nobody,
                           [&] {
                             try {
                               RepairLineEnds(sfv);
                               return 0;
                             } catch (const FileError& error) {
                               return error.error_number() == EACCES ? 2 : 1;
                             }
                           }),
            2);
  EXPECT_EQ(ReadFile(sfv), "a\nb\n");
  EXPECT_FALSE(Exists(sfv + ".tmp"));

  // In the user's own folder it is repaired and stays the user's.
  ASSERT_EQ(::chown(dir.path().c_str(), nobody->uid, nobody->gid), 0);
  EXPECT_EQ(testing::RunAs(*nobody,
                           [&] {
                             RepairLineEnds(sfv);
                             return 0;
                           }),
            0);
  EXPECT_EQ(ReadFile(sfv), "a\r\nb\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->uid);
}

}  // namespace
}  // namespace zelvo
