// Digest lists made by the reference tools (coreutils' *sum and b2sum,
// xxhsum, b3sum, rhash for SHA-3, shasum for SHA-512/t) over awkward names: the reader reads every
// line back, and the writer writes the same bytes. A tool that is not installed is skipped with a
// message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "zelvo/digest.h"
#include "zelvo/digest_line_writer.h"
#include "zelvo/digest_lines.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;
using zelvo::testing::ReadFile;
using zelvo::testing::TempDir;
using zelvo::testing::WriteFile;

// Blanks at either end, a backslash, LF, CR, a tab, UTF-8, invalid UTF-8,
// a leading '*', parentheses and the tagged form's own marks.
const std::vector<std::string> kNames = {
    "plain.bin",        " lead blank",
    "trail blank ",     "back\\slash",
    "new\nline",        "car\rriage",
    "tab\tname",        "\xC3\xBC-utf8.bin",
    "bad-\xFF\xFE.bin", "*star",
    "a (1).bin",        "x) = y",
    "\\lead-backslash", "0123456789abcdef0123456789abcdef",
};

struct Tool {
  A algorithm;
  std::vector<std::string> args;  // program and options
  bool tagged;
  bool binary;  // -b: " *" instead of two blanks (read only; the writer writes text mode)
  std::string extension;
  // Names holding one of these are not listed: the tool cannot write them
  // so that they read back (xxhsum: LF and CR as they are; b3sum and shasum:
  // a CR as it is; rhash: a `\` as a folder mark, LF and CR as they are;
  // b3sum: bytes that are no UTF-8).
  std::string_view cannot_list = "";
};

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = [] {
    std::vector<Tool> list;
    const struct {
      A algorithm;
      const char* program;
      const char* extension;
    } kCoreutils[] = {
        {A::kMd5, "md5sum", ".md5"},          {A::kSha1, "sha1sum", ".sha1"},
        {A::kSha224, "sha224sum", ".sha224"}, {A::kSha256, "sha256sum", ".sha256"},
        {A::kSha384, "sha384sum", ".sha384"}, {A::kSha512, "sha512sum", ".sha512"},
        {A::kBlake2b, "b2sum", ".b2"},
    };
    for (const auto& c : kCoreutils) {
      list.push_back({c.algorithm, {c.program}, false, false, c.extension});
      list.push_back({c.algorithm, {c.program, "-b"}, false, true, c.extension});
      list.push_back({c.algorithm, {c.program, "--tag"}, true, false, c.extension});
    }
    // b2sum -l: the length is a parameter; a .b2 list holds any of them.
    for (const char* bits : {"8", "256"}) {
      const A algorithm = *Blake2bOfSize(std::stoul(bits) / 8);
      list.push_back({algorithm, {"b2sum", "-l", bits}, false, false, ".b2"});
      list.push_back({algorithm, {"b2sum", "-l", bits, "--tag"}, true, false, ".b2"});
    }
    // b3sum writes a name that is no UTF-8 with U+FFFD in its place.
    list.push_back({A::kBlake3, {"b3sum"}, false, false, ".b3", "\r\xFF\xFE"});
    const struct {
      A algorithm;
      const char* option;
      const char* extension;
    } kSha3[] = {
        {A::kSha3_224, "--sha3-224", ".sha3-224"},
        {A::kSha3_256, "--sha3-256", ".sha3-256"},
        {A::kSha3_384, "--sha3-384", ".sha3-384"},
        {A::kSha3_512, "--sha3-512", ".sha3-512"},
    };
    for (const auto& r : kSha3) {
      list.push_back({r.algorithm, {"rhash", r.option}, false, false, r.extension, "\\\n\r"});
      list.push_back(
          {r.algorithm, {"rhash", r.option, "--bsd"}, true, false, r.extension, "\\\n\r"});
    }
    for (const auto& [algorithm, bits, extension] :
         {std::tuple{A::kSha512_224, "512224", ".sha512-224"},
          std::tuple{A::kSha512_256, "512256", ".sha512-256"}}) {
      list.push_back({algorithm, {"shasum", "-a", bits}, false, false, extension, "\r"});
      list.push_back({algorithm, {"shasum", "-a", bits, "-b"}, false, true, extension, "\r"});
      list.push_back({algorithm, {"shasum", "-a", bits, "--tag"}, true, false, extension, "\r"});
    }
    const struct {
      A algorithm;
      const char* option;
      const char* extension;
    } kXxh[] = {
        {A::kXxh32, "-H0", ".xxh32"},
        {A::kXxh64, "-H1", ".xxh64"},
        {A::kXxh128, "-H2", ".xxh128"},
        {A::kXxh3, "-H3", ".xxh3"},
    };
    for (const auto& x : kXxh) {
      list.push_back(
          {x.algorithm, {"xxhsum", x.option}, x.algorithm == A::kXxh3, false, x.extension, "\n\r"});
      list.push_back(
          {x.algorithm, {"xxhsum", x.option, "--tag"}, true, false, x.extension, "\n\r"});
    }
    return list;
  }();
  return tools;
}

std::string Describe(const Tool& tool) {
  std::string text;
  for (const std::string& arg : tool.args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// Looks in these three folders only, while execvp in RunTool searches PATH; a tool that lies
// elsewhere on PATH is therefore skipped as not installed.
bool Installed(const std::string& program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    if (access((dir + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs the tool in `folder` over `names` (passed as they are, no shell) and
// returns what it wrote to standard output; nullopt when it failed.
std::optional<std::string> RunTool(const Tool& tool, const std::string& folder,
                                   const std::vector<std::string>& names,
                                   const std::string& out_path) {
  // A copy, because argv needs writable char pointers. It has to be complete before the loop below
  // takes those pointers: a later insert could move the strings and leave argv pointing at freed
  // memory.
  std::vector<std::string> args = tool.args;
  // The names follow the options with no "--" between them. This works because no name in kNames
  // starts with '-'; such a name would be taken for an option.
  args.insert(args.end(), names.begin(), names.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // Opened before chdir, so that a relative out_path still counts from the caller's folder.
    // O_TRUNC matters because the tests use the same output file for one tool after the other.
    const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child leaves with _exit, not exit, so that it neither flushes its copy of the parent's
    // stdio buffers nor runs the parent's exit handlers.
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool ended by a signal counts as failed, and so does any exit code but 0, including the
  // child's own 126 (set-up failed) and 127 (program not started).
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ReadFile(out_path);
}

class DigestReference : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      // Every file differs in text and length, so a digest paired with the wrong name shows up.
      // File 0 has 18 bytes; file 13 has 19 bytes of text plus 13 * 97 = 1261 times 'n', 1280 in
      // all.
      std::string content = "content of file " + std::to_string(i) + "\n";
      content.append(i * 97, static_cast<char>('a' + i));
      WriteFile(files_ / kNames[i], content);
      contents_.push_back(std::move(content));
    }
  }

  // The names the tool can list.
  std::vector<std::size_t> Listed(const Tool& tool) const {
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (tool.cannot_list.empty() ||
          kNames[i].find_first_of(tool.cannot_list) == std::string::npos) {
        listed.push_back(i);
      }
    }
    return listed;
  }

  TempDir files_;
  // Kept apart from files_, so that the tool's output file does not lie among the files being
  // listed.
  TempDir outputs_;
  std::vector<std::string> contents_;
};

TEST_F(DigestReference, ReaderReadsEveryToolsLines) {
  for (const Tool& tool : Tools()) {
    if (!Installed(tool.args[0])) {
      std::printf("skipped: %s is not installed\n", tool.args[0].c_str());
      continue;
    }
    SCOPED_TRACE(Describe(tool));
    const std::vector<std::size_t> listed = Listed(tool);
    std::vector<std::string> names;
    for (const std::size_t i : listed) names.push_back(kNames[i]);
    const std::optional<std::string> output = RunTool(tool, files_.path(), names, outputs_ / "out");
    ASSERT_TRUE(output.has_value());

    // Read with and without the algorithm a file name would give (an
    // untagged line of an algorithm never guessed from its length is read
    // only with it).
    for (const bool named : {false, true}) {
      if (!named && !tool.tagged && !DigestInfoOf(tool.algorithm).guessed_by_length) continue;
      SCOPED_TRACE(named ? "named list" : "unnamed list");
      // (A .b2 list is named for BLAKE2b-512 and holds b2sum -l's lines too.)
      const std::optional<A> algorithm =
          named ? AlgorithmOfListName("release" + tool.extension) : std::nullopt;
      MemoryByteSource source(*output);
      DigestLineReader reader(source, algorithm);
      DigestLine line;
      std::size_t at = 0;
      while (reader.Next(line)) {
        ASSERT_EQ(line.kind, DigestLineKind::kEntry) << line.text;
        ASSERT_LT(at, listed.size());
        EXPECT_EQ(line.name, kNames[listed[at]]);
        EXPECT_TRUE(std::find(line.algorithms.begin(), line.algorithms.end(), tool.algorithm) !=
                    line.algorithms.end());
        if (named || tool.tagged) {
          EXPECT_EQ(line.algorithms.front(), tool.algorithm);
        }
        EXPECT_EQ(DigestHex(line.digest), DigestOf(tool.algorithm, contents_[listed[at]]))
            << line.text;
        ++at;
      }
      EXPECT_EQ(at, listed.size());
    }

    // A list named by the tool's extension is a digest list of its algorithm.
    const ChecksumListFormat format = DetectChecksumList("release" + tool.extension, *output);
    EXPECT_EQ(format.kind, ChecksumListKind::kDigest);
    const bool b2sum_length = DigestInfoOf(tool.algorithm).backend == DigestBackend::kLibb2;
    EXPECT_EQ(format.named_algorithm, b2sum_length ? A::kBlake2b : tool.algorithm);
  }
}

TEST_F(DigestReference, WriterWritesTheToolsBytes) {
  for (const Tool& tool : Tools()) {
    if (tool.binary) continue;
    if (!Installed(tool.args[0])) {
      std::printf("skipped: %s is not installed\n", tool.args[0].c_str());
      continue;
    }
    SCOPED_TRACE(Describe(tool));
    std::vector<std::string> names;
    std::string ours;
    for (const std::size_t i : Listed(tool)) {
      names.push_back(kNames[i]);
      // Hashes the bytes kept in memory while the tool reads the file, so the comparison below
      // covers the digests as well as the layout and the escaping.
      Digest digest(tool.algorithm);
      digest.Update(contents_[i]);
      const std::optional<std::string> line =
          DigestLineFor(tool.algorithm, tool.tagged, kNames[i], digest.Finish());
      ASSERT_TRUE(line.has_value()) << kNames[i];
      ours += *line;
    }
    // The tool gets all names in one run, in the order in which ours was put together. A failed
    // run becomes the text "failed", which no digest list equals, so it fails the test.
    EXPECT_EQ(ours, RunTool(tool, files_.path(), names, outputs_ / "out").value_or("failed"));
  }
}

// xxhsum can write neither LF nor CR in a name, b3sum, rhash and shasum no
// CR; coreutils writes both, escaped.
TEST(DigestLineWriter, RefusesLineEndsItsToolCannotWrite) {
  for (const A algorithm : DigestAlgorithms()) {
    const DigestWriterForm form = DigestInfoOf(algorithm).writer;
    const bool xxhsum =
        form == DigestWriterForm::kXxhsum || form == DigestWriterForm::kXxhsumTagged;
    const bool no_cr = xxhsum || form == DigestWriterForm::kEscapesNoCr;
    const DigestBytes bytes(DigestSize(algorithm), 0xAB);
    for (const bool tagged : {false, true}) {
      SCOPED_TRACE(std::string(DigestName(algorithm)) + (tagged ? " tagged" : ""));
      EXPECT_EQ(DigestLineFor(algorithm, tagged, "new\nline", bytes).has_value(), !xxhsum);
      EXPECT_EQ(DigestLineFor(algorithm, tagged, "car\rriage", bytes).has_value(), !no_cr);
    }
  }
}

// What a writer asks before it reads a file agrees with what it then writes.
TEST(DigestLineWriter, CanHoldIsWhatItWrites) {
  for (const A algorithm : DigestAlgorithms()) {
    const DigestBytes bytes(DigestSize(algorithm), 0x5C);
    for (const std::string& name : kNames) {
      EXPECT_EQ(DigestLineCanHold(algorithm, name),
                DigestLineFor(algorithm, false, name, bytes).has_value())
          << DigestName(algorithm) << " " << name;
    }
  }
}

TEST(DigestLineWriter, Forms) {
  const DigestBytes md5 = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                           0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  const DigestBytes xxh3 = {0x2d, 0x06, 0x80, 0x05, 0x38, 0xd3, 0x94, 0xc2};
  struct Row {
    A algorithm;
    bool tagged;
    std::string name;
    std::string line;
  };
  const Row kRows[] = {
      {A::kMd5, false, "a b", "d41d8cd98f00b204e9800998ecf8427e  a b\n"},
      {A::kMd5, true, "a b", "MD5 (a b) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {A::kMd5, false, "b\\s\nn\rr", "\\d41d8cd98f00b204e9800998ecf8427e  b\\\\s\\nn\\rr\n"},
      {A::kMd5, true, "b\\s", "\\MD5 (b\\\\s) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {A::kXxh128, false, "b\\s", "d41d8cd98f00b204e9800998ecf8427e  b\\s\n"},
      {A::kXxh128, true, "b\\s", "XXH128 (b\\s) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {A::kXxh3, false, "a", "XXH3 (a) = 2d06800538d394c2\n"},
      {A::kXxh3, true, "a", "XXH3 (a) = 2d06800538d394c2\n"},
      // b3sum and shasum escape `\` and LF as coreutils does.
      {A::kSha512_256, false, "b\\s\nn", "\\d41d8cd98f00b204e9800998ecf8427e  b\\\\s\\nn\n"},
      {A::kSha512_256, true, "b\\s", "\\SHA512/256 (b\\\\s) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {A::kBlake3, true, "a b", "BLAKE3 (a b) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {A::kSha3_256, true, "a", "SHA3-256 (a) = d41d8cd98f00b204e9800998ecf8427e\n"},
      {*Blake2bOfSize(16), true, "a", "BLAKE2b-128 (a) = d41d8cd98f00b204e9800998ecf8427e\n"},
  };
  for (const Row& row : kRows) {
    const DigestBytes& digest = row.algorithm == A::kXxh3 ? xxh3 : md5;
    EXPECT_EQ(DigestLineFor(row.algorithm, row.tagged, row.name, digest), row.line);
  }
}

// Every algorithm, both forms, every name: what the writer writes, the reader
// reads back as the same entry.
TEST(DigestLineWriter, RoundTrip) {
  for (const A algorithm : DigestAlgorithms()) {
    for (const bool tagged : {false, true}) {
      std::string file;
      std::vector<std::string> written;
      for (const std::string& name : kNames) {
        Digest digest(algorithm);
        digest.Update(name);
        if (auto line = DigestLineFor(algorithm, tagged, name, digest.Finish())) {
          file += *line;
          written.push_back(name);
        }
      }
      SCOPED_TRACE(std::string(DigestName(algorithm)) + (tagged ? " tagged" : ""));
      MemoryByteSource source(file);
      // An algorithm never guessed from a digest's length is told by the
      // list's name.
      const bool guessed = DigestInfoOf(algorithm).guessed_by_length;
      DigestLineReader reader(source, guessed ? std::nullopt : std::optional<A>(algorithm));
      DigestLine line;
      std::size_t at = 0;
      while (reader.Next(line)) {
        ASSERT_LT(at, written.size());
        ASSERT_EQ(line.kind, DigestLineKind::kEntry) << line.text;
        EXPECT_EQ(line.name, written[at]);
        EXPECT_TRUE(std::find(line.algorithms.begin(), line.algorithms.end(), algorithm) !=
                    line.algorithms.end());
        EXPECT_EQ(DigestHex(line.digest), DigestOf(algorithm, written[at]));
        ++at;
      }
      EXPECT_EQ(at, written.size());
    }
  }
}

}  // namespace
}  // namespace zelvo
