// sfvmake -a: the digest list it writes is byte for byte what the reference
// tool of Debian 12 writes for the same names in the same order, and that
// tool's -c accepts it. A tool that is not installed is skipped with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace zelvo::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kTitle = "Zelvo 1.2 command line utilities - SFV Maker\n\n";
const std::string kLeftOut =
    " ... left out: a CR or LF in its name would break the checksum file.\n";

struct Reference {
  std::string algorithm;  // sfvmake's -a
  Lines tool;             // the reference program and its options, --tag left out
  bool xxhash;            // names are not escaped: none with a line end is listed
};

const std::vector<Reference> kReferences = {
    {"md5", {"md5sum"}, false},         {"sha1", {"sha1sum"}, false},
    {"sha224", {"sha224sum"}, false},   {"sha256", {"sha256sum"}, false},
    {"sha384", {"sha384sum"}, false},   {"sha512", {"sha512sum"}, false},
    {"blake2b", {"b2sum"}, false},      {"xxh32", {"xxhsum", "-H0"}, true},
    {"xxh64", {"xxhsum", "-H1"}, true}, {"xxh128", {"xxhsum", "-H2"}, true},
    {"xxh3", {"xxhsum", "-H3"}, true},
};

bool HoldsLineEnd(const std::string& name) {
  return name.find_first_of("\n\r") != std::string::npos;
}

class SfvMakeDigestTest : public ToolTest {
 protected:
  SfvMakeDigestTest() : ToolTest(kSfvMake) {}
  RunResult Make(const std::vector<std::string>& args, RunOptions options = {}) {
    RunResult result = Run(args, options);
    EXPECT_EQ(result.errors, "");
    return result;
  }

  // What the reference tool (`tool`: its name, then its options) writes, run
  // in `folder` on `names` as they stand; its status must be 0.
  static std::string ReferenceList(const std::string& program, const Lines& tool,
                                   const Lines& names, const std::string& folder) {
    Lines args(tool.begin() + 1, tool.end());
    args.insert(args.end(), names.begin(), names.end());
    const RunResult result = RunProgram(program, args, {folder});
    EXPECT_EQ(result.status, 0) << result.errors;
    return result.output;
  }
  // The reference program's -c on `list` in `folder` passes.
  static void ExpectChecked(const std::string& program, const std::string& list,
                            const std::string& folder) {
    const Lines args = {"-c", list};
    const RunResult check = RunProgram(program, args, {folder});
    EXPECT_EQ(check.status, 0) << check.output << check.errors;
  }
};

// Every algorithm, plain and --tag, over names with blanks at either end, a
// backslash, LF, CR and UTF-8.
TEST_F(SfvMakeDigestTest, WritesWhatTheReferenceToolWrites) {
  Lines names = {"plain.bin",   " lead blank",   "trail blank ", "a (1) = b.bin",
                 "back\\slash", "new\nline.bin", "car\rriage",   "\xC3\xBC-utf8.bin"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    MakeFile(dir_ / names[i], "file " + std::to_string(i) + std::string(i * 1000, 'x'));
  }
  std::sort(names.begin(), names.end());  // byte order, as sfvmake lists them
  for (const Reference& reference : kReferences) {
    const std::optional<std::string> program = FindProgram(reference.tool[0]);
    if (!program) {
      std::printf("skipped: %s is not installed\n", reference.tool[0].c_str());
      continue;
    }
    for (const bool tagged : {false, true}) {
      SCOPED_TRACE(reference.algorithm + (tagged ? " --tag" : ""));
      Lines args = {"-a", reference.algorithm, "list", "*"};
      Lines tool = reference.tool;
      if (tagged) {
        args.insert(args.begin(), "--tag");
        tool.push_back("--tag");
      }
      const RunResult result = Make(args);
      Lines listed;
      std::string output = kTitle + "Creating list\n";
      for (const std::string& name : names) {
        std::string shown = name;
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
        if (reference.xxhash && HoldsLineEnd(name)) {
          output += "Processing file " + shown + kLeftOut;
        } else {
          output += "Processing file " + shown + " ... OK.\n";
          listed.push_back(name);
        }
      }
      EXPECT_EQ(result.output, output + "Finished.\n");
      EXPECT_EQ(result.status, reference.xxhash ? 1 : 0);  // not every file is listed
      EXPECT_EQ(ReadFile(dir_ / "list"), ReferenceList(*program, tool, listed, dir_.path()));
      ExpectChecked(*program, "list", dir_.path());
      ::unlink((dir_ / "list").c_str());
    }
  }
}

// -r: the paths from the list's folder, each folder's files before its
// subfolders, in one walk (no size/date lines to write first).
TEST_F(SfvMakeDigestTest, TreeByPathsFromTheListsFolder) {
  for (const char* folder : {"cd1", "cd1/sub dir", "cd2"}) {
    ASSERT_EQ(::mkdir((dir_ / folder).c_str(), 0755), 0);
  }
  for (const char* file : {"t.r00", "cd1/a.r00", "cd1/sub dir/b\\.r00", "cd2/c.r00", "cd2/x.txt"}) {
    MakeFile(dir_ / file, file);
  }
  const Lines listed = {"t.r00", "cd1/a.r00", "cd1/sub dir/b\\.r00", "cd2/c.r00"};
  const struct {
    Lines args;
    Lines tool;
  } cases[] = {
      {{"-r", "-a", "sha256", "list", "*.r00"}, {"sha256sum"}},
      {{"-ra", "xxh64", "--tag", "list", "*.R00"}, {"xxhsum", "-H1", "--tag"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool[0]);
    const std::optional<std::string> program = FindProgram(c.tool[0]);
    if (!program) {
      std::printf("skipped: %s is not installed\n", c.tool[0].c_str());
      continue;
    }
    const RunResult result = Make(c.args);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadFile(dir_ / "list"), ReferenceList(*program, c.tool, listed, dir_.path()));
    ExpectChecked(*program, "list", dir_.path());
    ::unlink((dir_ / "list").c_str());
  }
}

// -a crc32 is the SFV without -a; what is refused makes no file.
TEST_F(SfvMakeDigestTest, Crc32IsTheSfvAndWrongAlgorithmsAreRefused) {
  MakeFile(dir_ / "a.dat", "abc");
  ASSERT_EQ(Make({"plain.sfv", "*.dat"}).status, 0);
  ASSERT_EQ(Make({"-a", "CRC32", "crc.sfv", "*.dat"}).status, 0);
  EXPECT_EQ(MaskHeaderTime(ReadFile(dir_ / "crc.sfv")),
            MaskHeaderTime(ReadFile(dir_ / "plain.sfv")));

  const std::string usage =
      "Usage: sfvmake filename.sfv filemask\n"
      "... will create filename.sfv with all files matching filemask listed there.\n";
  const struct {
    Lines args;
    std::string reason;
  } cases[] = {
      {{"-a", "sha3", "x", "*"},
       "Unknown algorithm: sha3 (one of crc32, md5, sha1, sha224, sha256, sha384, sha512, "
       "blake2b, xxh32, xxh64, xxh3, xxh128)"},
      {{"x", "*", "--tag"},
       "--tag goes with -a and a digest algorithm: an SFV has no tagged lines"},
      {{"-a", "sha\x1B[2J", "x", "*"},  // printed harmless
       "Unknown algorithm: sha?[2J (one of crc32, md5, sha1, sha224, sha256, sha384, sha512, "
       "blake2b, xxh32, xxh64, xxh3, xxh128)"},
  };
  for (const auto& c : cases) {
    const RunResult result = Make(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, kTitle + c.reason + "\n" + usage);
  }
  EXPECT_EQ(FolderNames(dir_.path()), (Lines{"a.dat", "crc.sfv", "plain.sfv"}));
}

TEST_F(SfvMakeDigestTest, FailedWriteLeavesTheOlderFile) {
  for (int i = 0; i < 20; ++i) MakeFile(dir_ / ("file" + std::to_string(i) + ".dat"), "x");
  const std::string older = std::string(2000, 'o') + "\n";
  MakeFile(dir_ / "x.sha256", older);
  RunOptions options;
  options.max_file_size = 300;  // four lines of 75 bytes
  const RunResult result = Make({"-a", "sha256", "x.sha256", "*.dat"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("\nI/O error 27: File too large: x.sha256\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Finished."), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "x.sha256"), older);
  EXPECT_EQ(FolderNames(dir_.path()).size(), 21u) << "a temporary file was left";
}

}  // namespace
}  // namespace zelvo::testing
