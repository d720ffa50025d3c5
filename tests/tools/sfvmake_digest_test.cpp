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
  // A name holding one of these cannot be written for the algorithm (the
  // tool writes it as it is, or knows no escape for it): it is left out.
  std::string left_out = "";
  // The tool's options for its check, before "-c" (shasum needs the algorithm).
  Lines check = {};
  // A name holding one of these is not given to the tool at all (rhash takes
  // a `\` for a folder mark and writes LF as it is).
  std::string tool_cannot_take = "";
  // Nor a name with a blank at either end (rhash -c trims them, even from
  // its own lists).
  bool tool_trims_blanks = false;
};

const std::vector<Reference> kReferences = {
    {"md5", {"md5sum"}},
    {"sha1", {"sha1sum"}},
    {"sha224", {"sha224sum"}},
    {"sha256", {"sha256sum"}},
    {"sha384", {"sha384sum"}},
    {"sha512", {"sha512sum"}},
    {"blake2b", {"b2sum"}},
    {"xxh32", {"xxhsum", "-H0"}, "\n\r"},
    {"xxh64", {"xxhsum", "-H1"}, "\n\r"},
    {"xxh128", {"xxhsum", "-H2"}, "\n\r"},
    {"xxh3", {"xxhsum", "-H3"}, "\n\r"},
    {"blake3", {"b3sum"}, "\r"},
    {"sha3-224", {"rhash", "--sha3-224"}, "\r", {}, "\\\n", true},
    {"sha3-256", {"rhash", "--sha3-256"}, "\r", {}, "\\\n", true},
    {"sha3-384", {"rhash", "--sha3-384"}, "\r", {}, "\\\n", true},
    {"sha3-512", {"rhash", "--sha3-512"}, "\r", {}, "\\\n", true},
    {"sha512-224", {"shasum", "-a", "512224"}, "\r", {"-a", "512224"}},
    {"sha512-256", {"shasum", "-a", "512256"}, "\r", {"-a", "512256"}},
    {"blake2b-8", {"b2sum", "-l", "8"}},
    {"blake2b-256", {"b2sum", "-l", "256"}},
    {"blake2b-504", {"b2sum", "-l", "504"}},
};

bool Holds(const std::string& name, const std::string& bytes) {
  return !bytes.empty() && name.find_first_of(bytes) != std::string::npos;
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
  // The reference program's -c on `list` in `folder` passes (`options` before it).
  static void ExpectChecked(const std::string& program, const std::string& list,
                            const std::string& folder, Lines options = {}) {
    Lines args = std::move(options);
    args.insert(args.end(), {"-c", list});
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
    // Each name the tool takes, as a mask of its own.
    Lines masks;
    for (const std::string& name : names) {
      const bool blank_end = name.front() == ' ' || name.back() == ' ';
      if (Holds(name, reference.tool_cannot_take) || (reference.tool_trims_blanks && blank_end)) {
        continue;
      }
      masks.push_back(name);
    }
    for (const bool tagged : {false, true}) {
      SCOPED_TRACE(reference.algorithm + (tagged ? " --tag" : ""));
      Lines args = {"-a", reference.algorithm, "list"};
      args.insert(args.end(), masks.begin(), masks.end());
      Lines tool = reference.tool;
      if (tagged) {
        args.insert(args.begin(), "--tag");
        tool.push_back(tagged && reference.tool[0] == "rhash" ? "--bsd" : "--tag");
      }
      const RunResult result = Make(args);
      Lines listed;
      std::string output = kTitle + "Creating list\n";
      for (const std::string& name : masks) {
        std::string shown = name;
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
        if (Holds(name, reference.left_out)) {
          output += "Processing file " + shown + kLeftOut;
        } else {
          output += "Processing file " + shown + " ... OK.\n";
          listed.push_back(name);
        }
      }
      EXPECT_EQ(result.output, output + "Finished.\n");
      EXPECT_EQ(result.status, listed.size() == masks.size() ? 0 : 1);  // not every file listed
      // b3sum has no tagged form of its own: its check reads only its plain lines.
      if (!(tagged && reference.tool[0] == "b3sum")) {
        EXPECT_EQ(ReadFile(dir_ / "list"), ReferenceList(*program, tool, listed, dir_.path()));
        ExpectChecked(*program, "list", dir_.path(), reference.check);
      }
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
       "blake2b, xxh32, xxh64, xxh3, xxh128, blake3, sha3-224, sha3-256, sha3-384, sha3-512, "
       "sha512-224, sha512-256, blake2b-N)"},
      {{"x", "*", "--tag"},
       "--tag goes with -a and a digest algorithm: an SFV has no tagged lines"},
      {{"-a", "sha\x1B[2J", "x", "*"},  // printed harmless
       "Unknown algorithm: sha?[2J (one of crc32, md5, sha1, sha224, sha256, sha384, sha512, "
       "blake2b, xxh32, xxh64, xxh3, xxh128, blake3, sha3-224, sha3-256, sha3-384, sha3-512, "
       "sha512-224, sha512-256, blake2b-N)"},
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
