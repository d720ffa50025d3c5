// sfvmake: which files its arguments and --files-from names stand for, and
// how a list names them, so that every list it writes verifies: the -a lists
// are byte for byte what sha256sum writes run in the list's folder, and the
// SFV files pass sfvverify. Also the list written to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tool_test_support.h"
#include "zelvo/crc32.h"
#include "zelvo/file_search.h"

namespace zelvo::testing {
namespace {

using Lines = std::vector<std::string>;

// The tool prints this title ahead of its other messages. It arrives on standard output when the
// list goes to a regular file, and on standard error when the list itself goes to standard output
// or into a FIFO, so the tests look for it in `output` or `errors` accordingly.
const std::string kTitle = "Zelvo 1.2 command line utilities - SFV Maker\n\n";

// Each test gets its own small tree of four folders and six files, runs sfvmake on it and compares
// the list with sha256sum's output or with fixed CRC entries. Several tests depend on the exact
// tree: a new file whose name matches a mask used below, or one more file anywhere, changes the
// expected lists and the count of six.
class SfvMakeNamesTest : public ToolTest {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, hence EXPECT. The folders must exist
  // before the files are put into them.
  SfvMakeNamesTest() : ToolTest(kSfvMake) {
    for (const char* folder : {"cd1", "cd2", "b", "out"}) {
      EXPECT_EQ(::mkdir((dir_ / folder).c_str(), 0755), 0);
    }
    MakeFile(dir_ / "cd1/x.bin", "123456789");
    MakeFile(dir_ / "cd2/z.bin", "abc");
    MakeFile(dir_ / "b/y.bin", "x");
    // An empty file still gets an entry; its CRC is 00000000.
    MakeFile(dir_ / "out/a.bin", "");
    // The name is also a mask that matches both itself and ab.bin, which lets the tests tell a
    // file argument from a mask.
    MakeFile(dir_ / "a?.bin", "q");
    MakeFile(dir_ / "ab.bin", "r");
  }

  // What sha256sum writes for `names`, run in `folder` (from the temporary
  // folder); skipped by the caller when it is not installed.
  std::string Sha256sum(const std::string& folder, const Lines& names) {
    // Dereferences `sha256sum_`, so a test must skip on an empty one before it calls this.
    const RunResult result = RunProgram(*sha256sum_, names, {dir_ / folder});
    EXPECT_EQ(result.status, 0) << result.errors;
    return result.output;
  }

  const std::optional<std::string> sha256sum_ = FindProgram("sha256sum");
};

TEST_F(SfvMakeNamesTest, ListsWhatTheReferenceToolWritesInTheListsFolder) {
  if (!sha256sum_) GTEST_SKIP() << "sha256sum is not installed";
  struct Case {
    const char* what;
    std::string list;
    Lines args;
    std::string folder;  // the list's folder, where sha256sum runs
    Lines names;         // what sha256sum is given there
  };
  // Not static, because the absolute path case holds this test's own temporary folder.
  const std::vector<Case> cases = {
      {"paths below the list's folder",
       "x.sha256",
       {"cd1/x.bin", "cd2/z.bin"},
       ".",
       {"cd1/x.bin", "cd2/z.bin"}},
      {"a leading ./ is kept",
       "x.sha256",
       {"./cd1/x.bin", "./ab.bin"},
       ".",
       {"./cd1/x.bin", "./ab.bin"}},
      {"a path from the start folder into the list's folder",
       "out/x.sha256",
       {"out/a.bin"},
       "out",
       {"a.bin"}},
      {"files outside the list's folder",
       "out/x.sha256",
       {"b/y.bin", "cd1/x.bin"},
       "out",
       {"../b/y.bin", "../cd1/x.bin"}},
      {"a name found in the list's folder first", "cd1/x.sha256", {"x.bin"}, "cd1", {"x.bin"}},
      {"an absolute path stays absolute",
       "out/x.sha256",
       {dir_ / "b/y.bin"},
       "out",
       {dir_ / "b/y.bin"}},
      {"a mask with a folder part",
       "x.sha256",
       {"cd1/?.bin", "./cd2/*"},
       ".",
       {"cd1/x.bin", "./cd2/z.bin"}},
      {"a mask with a folder part from the start folder",
       "out/x.sha256",
       {"cd2/*.bin"},
       "out",
       {"../cd2/z.bin"}},
  };
  // Several cases share a list name, so each list is removed at the end of its turn; otherwise an
  // older one could stand in for a list that was not written.
  for (const Case& c : cases) {
    Lines args = {"-a", "sha256", c.list};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = Run(args, {});
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.errors, "") << c.what;
    // The whole text is compared, so the order of the lines counts as well as names and digests.
    EXPECT_EQ(ReadFile(dir_ / c.list), Sha256sum(c.folder, c.names)) << c.what;
    // Run inside the list's folder with the bare list name: for out/x.sha256 that is x.sha256 in
    // out, where ../b/y.bin leads back to the right file.
    const RunResult check =
        RunProgram(*sha256sum_, {"-c", SplitPath(c.list).name}, {dir_ / c.folder});
    EXPECT_EQ(check.status, 0) << c.what << "\n" << check.output << check.errors;
    ::unlink((dir_ / c.list).c_str());
  }
}

TEST_F(SfvMakeNamesTest, WhatFindFindsVerifies) {
  const std::optional<std::string> find = FindProgram("find");
  if (!find) GTEST_SKIP() << "find is not installed";
  // Run before any list is made, so that no list turns up among the names.
  const RunResult found = RunProgram(*find, {".", "-type", "f"}, {dir_.path()});
  ASSERT_EQ(found.status, 0);
  Lines names;
  // find ends each name with a line feed and no name in the tree holds one, so `end` is a valid
  // position each time, the last included.
  for (std::size_t start = 0; start < found.output.size();) {
    const std::size_t end = found.output.find('\n', start);
    names.push_back(found.output.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(names.size(), 6u);
  // The same names, each starting with ./, go once into a list beside them and once into one in a
  // subfolder, where they have to be written relative to out. find promises no order, so just the
  // number of entries is compared.
  for (const std::string list : {"all.sfv", "out/all.sfv"}) {
    Lines args = {list};
    args.insert(args.end(), names.begin(), names.end());
    EXPECT_EQ(Run(args, {}).status, 0);
    EXPECT_EQ(EntryLines(ReadFile(dir_ / list)).size(), 6u) << list;
    const RunResult check = RunProgram(kSfvVerify, {"-q", list}, {dir_.path()});
    EXPECT_EQ(check.status, 0) << list << "\n" << check.output;
    ::unlink((dir_ / list).c_str());
  }
}

TEST_F(SfvMakeNamesTest, AnArgumentNamingAFileIsThatFile) {
  struct Case {
    const char* what;
    Lines args;
    Lines entries;
  };
  // Letter case decides the second case: no file is called a?.BIN, so it is taken as a mask, and
  // masks match without regard to case. In the third, a* adds only a?.bin, since ab.bin already
  // has its place from the first argument.
  const std::vector<Case> cases = {
      {"an existing file is not a mask", {"a?.bin"}, {"a?.bin F500AE27"}},
      {"a name that names no file is a mask",
       {"a?.BIN", "cd2/?.bin"},
       {"a?.bin F500AE27", "ab.bin 6C09FF9D", "cd2/z.bin 352441C2"}},
      {"a file named and matched is listed once",
       {"ab.bin", "a*"},
       {"ab.bin 6C09FF9D", "a?.bin F500AE27"}},
  };
  // x.sfv stays from one case to the next and is overwritten; none of the masks match it.
  for (const Case& c : cases) {
    Lines args = {"x.sfv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = Run(args, {});
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(EntryLines(ReadFile(dir_ / "x.sfv")), c.entries) << c.what;
  }
}

TEST_F(SfvMakeNamesTest, NamesFromAFileOrStandardInput) {
  // The last name has no line feed after it and must still be read. The second cd1/x.bin yields
  // neither a message nor an entry.
  MakeFile(dir_ / "names.txt", "cd1/x.bin\n\nmissing.bin\nout/a.bin\ncd1/x.bin\n*.bin");
  // The length is given because the constructor would otherwise stop at the first NUL. It is 11 +
  // 2 + 7 + 1 = 21 bytes as written, plus the literal's own closing NUL, so the input also ends
  // with an empty name.
  MakeFile(dir_ / "names0", std::string("./cd2/z.bin\0\0b/y.bin\0", 22));
  struct Case {
    const char* what;
    Lines args;
    std::string list;
    std::string input;
    int status;
    std::string output;  // after the title and the "Creating" line
    Lines entries;
  };
  // A missing name makes the status 1, yet the list is still written with the files that were
  // found, and it verifies. Missing names are printed as given, found ones as the list names them.
  const std::vector<Case> cases = {
      {"one name a line; empty names passed over, a missing one named, a mask never expanded",
       {"--files-from", "names.txt", "out/x.sfv"},
       "out/x.sfv",
       "",
       1,
       "Processing file ../cd1/x.bin ... OK.\n"
       "Processing file missing.bin ... not found, left out.\n"
       "Processing file a.bin ... OK.\n"
       "Processing file *.bin ... not found, left out.\n"
       "Finished.\n",
       {"../cd1/x.bin CBF43926", "a.bin 00000000"}},
      {"names ended by NUL from standard input, after the arguments",
       {"-0", "--files-from", "-", "out/x.sfv", "ab.bin"},
       "out/x.sfv",
       "names0",
       0,
       "Processing file ../ab.bin ... OK.\n"
       "Processing file ../cd2/z.bin ... OK.\n"
       "Processing file ../b/y.bin ... OK.\n"
       "Finished.\n",
       {"../ab.bin 6C09FF9D", "../cd2/z.bin 352441C2", "../b/y.bin 8CDC1683"}},
      {"a source that cannot be read leaves no list",
       {"--files-from", "nowhere.txt", "out/y.sfv"},
       "out/y.sfv",
       "",
       1,
       "I/O error 2: No such file or directory: nowhere.txt\n",
       {}},
  };
  for (const Case& c : cases) {
    RunOptions options;
    if (!c.input.empty()) options.input_file = dir_ / c.input;
    const RunResult result = Run(c.args, options);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.errors, "") << c.what;
    const std::string& list = c.list;
    EXPECT_EQ(result.output, kTitle + "Creating " + SplitPath(list).name + "\n" + c.output)
        << c.what;
    // No expected entries means that the list must not exist at all.
    if (c.entries.empty()) {
      EXPECT_FALSE(IsExistingFile(dir_ / list)) << c.what;
    } else {
      EXPECT_EQ(EntryLines(ReadFile(dir_ / list)), c.entries) << c.what;
      const RunResult check = RunProgram(kSfvVerify, {"-q", list}, {dir_.path()});
      EXPECT_EQ(check.status, 0) << c.what << "\n" << check.output;
    }
  }
}

TEST_F(SfvMakeNamesTest, ListOnStandardOutput) {
  if (!sha256sum_) GTEST_SKIP() << "sha256sum is not installed";
  // The %s is filled in by a string replace below, with the list's name as given.
  const std::string messages = kTitle +
                               "Creating %s\n"
                               "Processing file ab.bin ... OK.\n"
                               "Processing file cd1/x.bin ... OK.\n"
                               "Finished.\n";
  for (const std::string list : {"-", "/dev/stdout"}) {
    const RunResult result = Run({"-a", "sha256", list, "ab.bin", "cd1/x.bin"}, {});
    EXPECT_EQ(result.status, 0) << list;
    // Standard output holds the list and nothing else, so it can be piped on; the messages go to
    // standard error.
    EXPECT_EQ(result.output, Sha256sum(".", {"ab.bin", "cd1/x.bin"})) << list;
    std::string expected = messages;
    expected.replace(expected.find("%s"), 2, list);
    EXPECT_EQ(result.errors, expected) << list;
  }
  // /dev/stdout sent to a file: the list lands there whole.
  const RunResult into_file =
      RunProgram("/bin/sh", {"-c", "\"$0\" -a sha256 /dev/stdout ab.bin > listed.txt", kSfvMake},
                 {dir_.path()});
  // The shell takes the argument after its script as $0, which passes the tool's path without
  // quoting it into the script.
  EXPECT_EQ(into_file.status, 0) << into_file.errors;
  EXPECT_EQ(ReadFile(dir_ / "listed.txt"), Sha256sum(".", {"ab.bin"}));
  ::unlink((dir_ / "listed.txt").c_str());
  // An SFV too; no file named "-" is made.
  const RunResult sfv = Run({"--", "-", "cd2/z.bin"}, {});
  EXPECT_EQ(sfv.status, 0);
  EXPECT_EQ(EntryLines(sfv.output), Lines{"cd2/z.bin 352441C2"});
  EXPECT_FALSE(IsExistingFile(dir_ / "-"));
  // The complete folder listing also shows that no temporary file stays behind.
  EXPECT_EQ(FolderNames(dir_.path()), (Lines{"a?.bin", "ab.bin", "b", "cd1", "cd2", "out"}));
}

TEST_F(SfvMakeNamesTest, ListIntoAFifo) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  // Nobody reads it: refused at once rather than waiting.
  const RunResult alone = Run({"pipe", "ab.bin"}, {});
  // Error 6 is ENXIO, which a non-blocking open for writing gives on a FIFO without a reader.
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.output, "");
  EXPECT_EQ(alone.errors, kTitle + "Creating pipe\nI/O error 6: No such device or address: pipe\n");
  // A reader takes the list as it comes.
  std::string read;
  // Opening the FIFO for reading blocks until a writer opens it, so this needs a thread of its
  // own.
  std::thread reader([&] { read = ReadFile(dir_ / "pipe"); });
  RunResult result;
  // The tool may run before the thread has opened the FIFO and is then refused as above, so it is
  // tried again, up to 500 times with 10 ms between tries.
  for (int attempt = 0; attempt < 500; ++attempt) {
    result = Run({"pipe", "ab.bin"}, {});
    if (result.status == 0) break;
    ::usleep(10000);  // until the reader has opened its end
  }
  // `read` belongs to the thread until it is joined, so it may be looked at only after this.
  reader.join();
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(EntryLines(read), Lines{"ab.bin 6C09FF9D"});
}

TEST_F(SfvMakeNamesTest, ReadErrorOnStandardOutputKeepsTheLinesBefore) {
  // Root reads files whatever their mode, so the tool must run as another user for the chmod below
  // to cause an error.
  const auto nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "needs root to run the tool as the user nobody";
  const uid_t owner = nobody->uid;
  ASSERT_EQ(::chown(dir_.path().c_str(), owner, nobody->gid), 0);
  if (!OpenToUser(*nobody)) GTEST_SKIP() << "nobody cannot reach " << dir_.path();
  ASSERT_EQ(::chmod((dir_ / "cd2/z.bin").c_str(), 0), 0);
  RunOptions options;
  options.user = nobody;
  // The unreadable file stands in the middle: ab.bin's line has already gone out and stays, while
  // b/y.bin after it is not reached.
  const RunResult result = Run({"-a", "md5", "-", "ab.bin", "cd2/z.bin", "b/y.bin"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "4b43b0aee35624cd95b910189b3dc231  ab.bin\n");
  // The messages stop at the error, without a "Finished." line.
  EXPECT_EQ(result.errors, kTitle +
                               "Creating -\n"
                               "Processing file ab.bin ... OK.\n"
                               "Processing file cd2/z.bin ...\n"
                               "I/O error 13: Permission denied: cd2/z.bin\n");
}

}  // namespace
}  // namespace zelvo::testing
