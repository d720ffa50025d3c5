#include "zelvo/line_end_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/atomic_file.h"

namespace zelvo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs the transform over `input` cut into blocks of `block` bytes.
std::string TransformInBlocks(const std::string& input, std::size_t block) {
  // One repairer for all blocks, because it has to remember whether the last block ended in CR.
  // With a new one per block, "\r" and "\n" in separate blocks would come out as "\r\r\n".
  LineEndRepairer repairer;
  std::string output;
  // Every input byte can turn into two when the block is nothing but LFs, so the output needs
  // twice the room.
  std::vector<char> out(2 * block);
  for (std::size_t at = 0; at < input.size(); at += block) {
    const std::size_t n = std::min(block, input.size() - at);
    // Transform returns how many bytes it wrote, which can be more than n; only that part of out
    // is valid.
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
    // Block size 1 cuts every CR LF pair in two, and size 2 cuts "a\r\nb\r\n" after its first CR.
    // With 32000 each input goes through in one piece, and the result must be the same.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{32000}}) {
      EXPECT_EQ(TransformInBlocks(c.input, block), c.output) << "block " << block;
    }
  }
}

// An LF is bare when no CR stands directly before it, which includes an LF at the very start. In
// "a\r\nb\n" the second LF counts; a CR at the end with nothing behind it does not.
TEST(LineEndRepairTest, FirstBlockDecides) {
  EXPECT_TRUE(HasBareLf("\n", 1));
  EXPECT_TRUE(HasBareLf("a\r\nb\n", 5));
  EXPECT_FALSE(HasBareLf("a\r\nb\r", 5));
  EXPECT_FALSE(HasBareLf("", 0));
}

// Equal before and after mean that the file must not be rewritten at all; the test derives the
// expected outcome from that.
struct FileCase {
  const char* what;
  std::string before;
  std::string after;
};

std::vector<FileCase> FileCases() {
  // For the pair cut by the block border: one LF and kRepairBlockSize - 2 times 'x' put the CR at
  // index kRepairBlockSize - 1, the last byte of the first block, and its LF at the start of the
  // second. The LF in front is bare and sets the repair going.
  const std::string block_less_one(kRepairBlockSize - 1, 'x');
  // Fills the first block completely, so a bare LF behind it lies outside the part that decides
  // and the file stays untouched. With "a\n" in front the same LF is repaired, because the first
  // block now asks for it.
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

    const RepairOutcome expected =
        c.before == c.after ? RepairOutcome::kNotNeeded : RepairOutcome::kRepaired;
    EXPECT_EQ(RepairLineEnds(sfv).outcome, expected) << c.what;

    EXPECT_EQ(ReadFile(sfv), c.after) << c.what;
    EXPECT_EQ(testing::FolderNames(dir.path()), std::vector<std::string>{"release.sfv"}) << c.what;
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
  // Differs from the 0644 that a new file gets under the common umask 022, so the bits have to be
  // carried over from the old file.
  ASSERT_EQ(::chmod(sfv.c_str(), 0640), 0);
  RepairLineEnds(sfv);
  struct stat st {};
  ASSERT_EQ(::stat(sfv.c_str(), &st), 0);
  // The mask 07777 drops the file type and keeps the setuid, setgid and sticky bits beside the
  // nine permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The copy has a name of its own: files beside the SFV, a user's
// "release.sfv.tmp" or a link planted under that name, are never touched.
TEST(LineEndRepairTest, FilesBesideTheSfvAreNeverTouched) {
  TempDir dir;
  const std::string sfv = dir / "release.sfv";
  WriteFile(sfv, "a\nb\n");
  WriteFile(dir / "release.sfv.tmp", "the user's own file");
  WriteFile(dir / "precious.txt", "keep me");
  ASSERT_EQ(::symlink("precious.txt", (dir / "release.tmp").c_str()), 0);
  EXPECT_EQ(RepairLineEnds(sfv).outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(ReadFile(sfv), "a\r\nb\r\n");
  EXPECT_EQ(ReadFile(dir / "release.sfv.tmp"), "the user's own file");
  EXPECT_EQ(ReadFile(dir / "precious.txt"), "keep me");
  EXPECT_EQ(
      testing::FolderNames(dir.path()),
      (std::vector<std::string>{"precious.txt", "release.sfv", "release.sfv.tmp", "release.tmp"}));
}

TEST(LineEndRepairTest, FailuresAreOutcomesNotErrors) {
  TempDir dir;
  const RepairResult missing = RepairLineEnds(dir / "missing.sfv");
  EXPECT_EQ(missing.outcome, RepairOutcome::kFailed);
  EXPECT_EQ(missing.error, ENOENT);
}

// A release may point its SFV anywhere (a user's ~/.bashrc): a link is read
// as it stands and never rewritten, nor the file it ends in.
TEST(LineEndRepairTest, LinksAreNeverRepaired) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "home").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "release").c_str(), 0755), 0);
  const std::string bashrc = dir / "home/.bashrc";
  WriteFile(bashrc, "export A=1\nexport B=2\n");
  const std::vector<std::pair<const char*, std::string>> links = {
      {"a link out of the release", bashrc},
      {"a relative link", "../home/.bashrc"},
      {"a chain of links", "chain.sfv"},
      {"a link to itself", "loop.sfv"},
  };
  ASSERT_EQ(::symlink(bashrc.c_str(), (dir / "release/chain.sfv").c_str()), 0);
  for (const auto& [what, target] : links) {
    const std::string sfv = dir / "release/release.sfv";
    ::unlink(sfv.c_str());
    ASSERT_EQ(::symlink(target == "loop.sfv" ? "release.sfv" : target.c_str(), sfv.c_str()), 0);
    EXPECT_EQ(RepairLineEnds(sfv).outcome, RepairOutcome::kNotWritable) << what;
    EXPECT_EQ(ReadFile(bashrc), "export A=1\nexport B=2\n") << what;
    struct stat st {};
    ASSERT_EQ(::lstat(sfv.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << what;
    EXPECT_EQ(testing::FolderNames(dir / "home"), std::vector<std::string>{".bashrc"}) << what;
    EXPECT_EQ(testing::FolderNames(dir / "release"),
              (std::vector<std::string>{"chain.sfv", "release.sfv"}))
        << what;
  }
}

// The copy replaces the SFV only while the SFV is the file that was read. A
// second window that repaired it meanwhile, a writer that put a new SFV in
// place, or a change in place wins: that file stays, the copy goes.
TEST(LineEndRepairTest, AFileReplacedOrChangedDuringTheRepairStays) {
  std::string text;
  while (text.size() < 3 * kRepairBlockSize) text += "cd1.r00 0A1B2C3D\n";
  std::string repaired;
  for (char c : text) repaired += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    const char* what;
    std::function<void(const std::string& sfv)> meanwhile;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"another repair", [](const std::string& sfv) { RepairLineEnds(sfv); }, repaired},
      {"a writer's new SFV",
       [](const std::string& sfv) {
         AtomicFileWriter writer(sfv);
         writer.WriteLine("new.r00 11111111");
         writer.Commit();
       },
       "new.r00 11111111\r\n"},
      {"a change in place",
       [](const std::string& sfv) {
         std::ofstream(sfv, std::ios::app | std::ios::binary) << "z.r00 22222222\n";
       },
       text + "z.r00 22222222\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string sfv = dir / "release.sfv";
    WriteFile(sfv, text);
    int blocks = 0;
    const RepairResult result = RepairLineEnds(sfv, [&] {
      if (++blocks == 2) c.meanwhile(sfv);
    });
    EXPECT_EQ(result.outcome, RepairOutcome::kChanged) << c.what;
    EXPECT_EQ(ReadFile(sfv), c.after) << c.what;
    EXPECT_EQ(testing::FolderNames(dir.path()), std::vector<std::string>{"release.sfv"}) << c.what;
  }
}

// A file that is not SFV text is never rewritten, wherever the byte that
// shows it stands: the file keeps every byte and its inode, and no copy stays.
TEST(LineEndRepairTest, FilesThatAreNoSfvTextStayAsTheyAre) {
  std::string binary;
  // A fixed seed gives the same bytes on every run. The top byte of the state is used because the
  // low bits of such a generator repeat after short periods.
  std::uint32_t state = 4711;
  for (std::size_t i = 0; i < 3 * kRepairBlockSize; ++i) {
    state = state * 1103515245u + 12345u;
    binary += static_cast<char>(state >> 24);
  }
  // The bare LF in its first line makes the first block ask for a repair, and its 15 +
  // kRepairBlockSize bytes push whatever follows past that block. The bad byte is thus met only
  // after the repair has been found necessary.
  const std::string clean_block = "a.r00 0A1B2C3D\n" + std::string(kRepairBlockSize, 'y');
  // Strings with a NUL need their length given, or they would end there: 15 + 6 + 1 + 1 = 23 bytes
  // in the first such row. The DEL row is split into two literals because "def" would otherwise be
  // read as more hex digits of \x7F.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"binary (a video, a volume)", binary},
      {"a NUL in the first block", std::string("a.r00 0A1B2C3D\nb.r00 \0\n", 23)},
      {"a NUL after the first block", clean_block + std::string("\nz\0\n", 4)},
      {"a control byte after the first block", clean_block + "\n\x01\n"},
      {"an escape byte", "a.r00 0A1B2C3D\n\x1B[2J\n"},
      {"a DEL byte",
       "abc\x7F"
       "def\nxyz 00000000\n"},
  };
  for (const auto& [what, before] : cases) {
    TempDir dir;
    const std::string sfv = dir / "video.mkv";
    WriteFile(sfv, before);
    struct stat st_before {};
    ASSERT_EQ(::stat(sfv.c_str(), &st_before), 0);
    int blocks = 0;
    const RepairResult result = RepairLineEnds(sfv, [&blocks] { ++blocks; });
    EXPECT_EQ(result.outcome, RepairOutcome::kNotSfvText) << what;
    EXPECT_EQ(ReadFile(sfv), before) << what;
    struct stat st_after {};
    ASSERT_EQ(::stat(sfv.c_str(), &st_after), 0);
    EXPECT_EQ(st_after.st_ino, st_before.st_ino) << what;
    // Only the file itself may be left in the folder, so a ".tmp" copy begun before the bad byte
    // was met has to be gone.
    EXPECT_EQ(testing::FolderNames(dir.path()), std::vector<std::string>{"video.mkv"}) << what;
    // The hook is called at least once even when the first block already rules the file out.
    EXPECT_GE(blocks, 1) << what;
  }
  // TAB, CR, LF and Ctrl-Z are SFV text, and so is every byte from 0x20 up but DEL.
  TempDir dir;
  // Bytes from 0x80 up are negative where char is signed, so a plain comparison with 0x20 would
  // take them for control bytes.
  WriteFile(dir / "x.sfv", "a\tb 0A1B2C3D\n\x7E\x80\xFF\xE4\n\x1A");
  EXPECT_EQ(RepairLineEnds(dir / "x.sfv").outcome, RepairOutcome::kRepaired);
  EXPECT_EQ(ReadFile(dir / "x.sfv"), "a\tb 0A1B2C3D\r\n\x7E\x80\xFF\xE4\r\n\x1A");
}

// The hook runs between blocks; what it throws stops the repair with the file
// unchanged and passes on.
TEST(LineEndRepairTest, HookBetweenBlocks) {
  TempDir dir;
  const std::string sfv = dir / "release.sfv";
  std::string text;
  while (text.size() < 5 * kRepairBlockSize) text += "cd1.r00 0A1B2C3D\n";
  WriteFile(sfv, text);
  int calls = 0;
  try {
    RepairLineEnds(sfv, [&calls] {
      // The first call belongs to the block that decides, so the third comes while the copy is
      // being written. The listing below then shows that the unfinished copy was removed.
      if (++calls == 3) throw std::runtime_error("window closed");
    });
    FAIL() << "the hook's error was lost";
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadFile(sfv), text);
  EXPECT_EQ(testing::FolderNames(dir.path()), std::vector<std::string>{"release.sfv"});

  calls = 0;
  EXPECT_EQ(RepairLineEnds(sfv, [&calls] { ++calls; }).outcome, RepairOutcome::kRepaired);
  // The text fills at least five blocks, hence 1 + 5 calls as the lower bound.
  EXPECT_GE(calls, 6);  // the first block, then every block of the copy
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
  EXPECT_EQ(testing::RunAs(
                *nobody,
                [&] { return RepairLineEnds(sfv).outcome == RepairOutcome::kNotWritable ? 0 : 1; }),
            0);
  EXPECT_EQ(ReadFile(sfv), "a\nb\n");

  // A file the user may write in a folder the user may not write (a
  // read-only medium): the copy cannot be made, and the file stays as it is.
  ASSERT_EQ(::chown(sfv.c_str(), nobody->uid, nobody->gid), 0);
  EXPECT_EQ(testing::RunAs(
                *nobody,
                [&] {
                  const RepairResult result = RepairLineEnds(sfv);
                  return result.outcome == RepairOutcome::kFailed && result.error == EACCES ? 2 : 1;
                }),
            2);
  EXPECT_EQ(ReadFile(sfv), "a\nb\n");
  EXPECT_EQ(testing::FolderNames(dir.path()), std::vector<std::string>{"release.sfv"});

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
