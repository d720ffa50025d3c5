// FileCrc32 on files made in a temporary folder: values, block edges, the
// pattern of hook calls, and the paths that yield FFFFFFFF or an error.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "test_data.h"
#include "test_support.h"
#include "zelvo/crc32.h"
#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using test::RandomBytes;
using test::ReferenceCrc32;

// Every hook call in order: "pump", or "<target>:<percent>" for a progress call.
struct Recorder {
  std::vector<std::string> events;
  FileCrcHooks Hooks() {
    return {[this](ProgressTarget t, int p) {
              events.push_back(std::to_string(static_cast<int>(t)) + ":" + std::to_string(p));
            },
            [this] { events.push_back("pump"); }, nullptr};
  }
};

// Five pumps, the progress call when there is one, five pumps: once per read.
std::vector<std::string> ExpectedEvents(ProgressTarget target, const std::vector<int>& percents) {
  std::vector<std::string> events;
  for (int percent : percents) {
    events.insert(events.end(), 5, "pump");
    const int bar = static_cast<int>(target);
    if ((bar >= 1 && bar <= 3) || target == ProgressTarget::kHookOnly)
      events.push_back(std::to_string(bar) + ":" + std::to_string(percent));
    events.insert(events.end(), 5, "pump");
  }
  return events;
}

class FileCrc32Test : public ::testing::Test {
 protected:
  // A test may have taken the folder's permissions away.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
  }

  testing::TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(FileCrc32Test, KnownContents) {
  struct Case {
    const char* contents;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"123456789", 0xCBF43926u},  // the CRC-32 check value
      {"", 0x00000000u},
  };
  for (const auto& c : cases) {
    const std::string path = Write("known", c.contents);
    EXPECT_EQ(FileCrc32(path), c.crc) << '"' << c.contents << '"';
    Recorder recorder;
    EXPECT_EQ(FileCrc32(path, ProgressTarget::kCreateBar, recorder.Hooks()), c.crc)
        << '"' << c.contents << '"';
  }
}

TEST_F(FileCrc32Test, SizesAroundTheBlockSize) {
  for (std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                           std::size_t{65537}, std::size_t{131072}, std::size_t{1000003}}) {
    const auto bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
    const std::string path = Write("block", bytes);
    EXPECT_EQ(FileCrc32(path), ReferenceCrc32(bytes)) << size << " bytes";
    Recorder recorder;
    EXPECT_EQ(FileCrc32(path, ProgressTarget::kNone, recorder.Hooks()), ReferenceCrc32(bytes))
        << size << " bytes";
  }
}

TEST_F(FileCrc32Test, FileWithinAnOpenFolder) {
  Write("within", "123456789");
  ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0755), 0);
  const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  // The file named within the folder, looked at there (fstatat) and read there (openat).
  const auto crc_within = [folder](const std::string& name) {
    return FileCrc32(name, LookAtFileAt(folder, name), nullptr, folder);
  };
  EXPECT_EQ(crc_within("within"), 0xCBF43926u);
  Recorder recorder;
  EXPECT_EQ(FileCrc32("within", LookAtFileAt(folder, "within"), ProgressTarget::kCheckReleaseBar,
                      recorder.Hooks(), nullptr, folder),
            0xCBF43926u);
  EXPECT_EQ(recorder.events, ExpectedEvents(ProgressTarget::kCheckReleaseBar,
                                            {100, 100}));  // the data, then the end
  EXPECT_EQ(crc_within("absent"), kMissingFileCrc);
  EXPECT_EQ(crc_within("sub"), kMissingFileCrc);  // a folder is no file
  ::close(folder);
}

TEST_F(FileCrc32Test, ReadOnlyFileYieldsItsCrc) {
  const std::string path = Write("readonly", "123456789");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(FileCrc32(path), 0xCBF43926u);
}

TEST_F(FileCrc32Test, HookCallsPerRead) {
  struct Case {
    std::size_t size;
    ProgressTarget target;
    std::vector<int> percents;  // one per read, the last read returning 0 bytes
  };
  const Case cases[] = {
      {100000, ProgressTarget::kCreateBar, {66, 100, 100}},
      // halves go to the even neighbour
      {524288, ProgressTarget::kCheckReleaseBar, {12, 25, 38, 50, 62, 75, 88, 100, 100}},
      {65536, ProgressTarget::kCheckSingleBar, {100, 100}},
      // an empty file is read completely by its one read
      {0, ProgressTarget::kCreateBar, {100}},
      {100000, ProgressTarget::kHookOnly, {66, 100, 100}},  // the hook without a bar
      {100000, ProgressTarget::kNone, {0, 0, 0}},           // no bar, the pumps still run
      // values that are no target drive nothing
      {100000, static_cast<ProgressTarget>(4), {0, 0, 0}},
      {65537, static_cast<ProgressTarget>(-1), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::string path = Write("hooks", RandomBytes(c.size, 8));
    Recorder recorder;
    FileCrc32(path, c.target, recorder.Hooks());
    EXPECT_EQ(recorder.events, ExpectedEvents(c.target, c.percents))
        << c.size << " bytes, target " << static_cast<int>(c.target);
  }
}

TEST_F(FileCrc32Test, HooksMayBeLeftEmpty) {
  const std::string path = Write("nohooks", "123456789");
  EXPECT_EQ(FileCrc32(path, ProgressTarget::kCreateBar, FileCrcHooks{}), 0xCBF43926u);
}

TEST_F(FileCrc32Test, FollowsSymbolicLinks) {
  const std::string target = Write("real", "123456789");
  fs::create_symlink(target, dir_ / "link");
  EXPECT_TRUE(IsExistingFile((dir_ / "link").string()));
  EXPECT_EQ(FileCrc32((dir_ / "link").string()), 0xCBF43926u);
}

TEST_F(FileCrc32Test, NotARegularFileYieldsFFFFFFFFWithoutHookCalls) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);  // opening it would block
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  for (const char* name : {"missing", "folder", "fifo", "dangling"}) {
    const std::string path = (dir_ / name).string();
    EXPECT_FALSE(IsExistingFile(path)) << name;
    EXPECT_EQ(FileCrc32(path), kMissingFileCrc) << name;
    Recorder recorder;
    EXPECT_EQ(FileCrc32(path, ProgressTarget::kCheckReleaseBar, recorder.Hooks()), kMissingFileCrc)
        << name;
    EXPECT_TRUE(recorder.events.empty()) << name;
  }
}

// A caller that looked at the file already passes what it saw; the read
// trusts it only as far as it holds: a file gone or swapped for something
// that is no regular file since then is missing, and nothing hangs.
TEST_F(FileCrc32Test, FactsOfAnEarlierLookAreCheckedByTheRead) {
  const std::string real = Write("real", "123456789");
  const FileFacts seen = LookAtFile(real);
  EXPECT_TRUE(seen.regular);
  EXPECT_EQ(seen.size, 9u);
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  const struct {
    std::string path;
    FileFacts facts;
    std::uint32_t crc;
  } cases[] = {
      {real, seen, 0xCBF43926u},
      {real, FileFacts{true, 4, 0}, 0xCBF43926u},    // grew since the look
      {real, FileFacts{true, 100, 0}, 0xCBF43926u},  // shrank since the look
      {real, FileFacts{}, kMissingFileCrc},          // the look found nothing: never opened
      {(dir_ / "gone").string(), seen, kMissingFileCrc},
      {(dir_ / "folder").string(), seen, kMissingFileCrc},
      {(dir_ / "fifo").string(), seen, kMissingFileCrc},
      {"/dev/zero", seen, kMissingFileCrc},  // would never end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileCrc32(c.path, c.facts), c.crc) << c.path << " " << c.facts.size;
    Recorder recorder;
    EXPECT_EQ(FileCrc32(c.path, c.facts, ProgressTarget::kCheckReleaseBar, recorder.Hooks()), c.crc)
        << c.path;
  }
  int error = 0;
  EXPECT_FALSE(LookAtFile((dir_ / "gone").string(), &error).regular);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FileCrc32Test, ExistenceThatCannotBeDecidedThrows) {
  Write("real", "x");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  fs::create_symlink("loop", dir_ / "loop");  // a link to itself: ELOOP
  const struct {
    const char* name;
    bool exists;
    int error;  // 0: decided
  } cases[] = {
      {"real", true, 0},      {"missing", false, 0}, {"folder", false, 0},
      {"dangling", false, 0}, {"real/x", false, 0},  // ENOTDIR: nothing stands there
      {"loop", false, ELOOP},
  };
  for (const auto& c : cases) {
    const std::string path = (dir_ / c.name).string();
    try {
      EXPECT_EQ(IsExistingFileOrThrow(path), c.exists) << c.name;
      EXPECT_EQ(c.error, 0) << c.name << " did not throw";
    } catch (const FileError& e) {
      EXPECT_EQ(e.error_number(), c.error) << c.name;
      EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(IsExistingFile(path), c.exists) << c.name;
  }
}

// Large files are read in ranges on several threads: the same CRC and the same
// hook calls, in the same order, as a read from start to end.
TEST_F(FileCrc32Test, RangesGiveTheSameCrcAndHookCalls) {
  const std::size_t sizes[] = {kSplitFileFrom - 1, kSplitFileFrom,
                               kSplitFileFrom + 3 * kFileBlockSize + 17};
  for (std::size_t size : sizes) {
    const auto bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
    const std::uint32_t expected = ReferenceCrc32(bytes);
    const std::string path = Write("large", bytes);
    Recorder alone;
    EXPECT_EQ(FileCrc32(path, ProgressTarget::kCheckReleaseBar, alone.Hooks()), expected)
        << size << " bytes";
    for (int workers : {1, 3}) {
      WorkPool pool(workers);
      Recorder shared;
      EXPECT_EQ(FileCrc32(path, ProgressTarget::kCheckReleaseBar, shared.Hooks(), &pool), expected)
          << size << " bytes, " << workers << " workers";
      EXPECT_EQ(shared.events, alone.events) << size << " bytes, " << workers << " workers";
      EXPECT_EQ(FileCrc32(path, &pool), expected) << size << " bytes, " << workers << " workers";
    }
  }
}

// The last range reads until a read returns nothing, so bytes appended during
// the read count as they do for a read from start to end. The pool's worker is
// held, so the calling thread reads every range in order and the append (at
// the first pump) comes before the last range is reached.
TEST_F(FileCrc32Test, BytesAppendedDuringTheReadCount) {
  auto bytes = RandomBytes(kSplitFileFrom + 5000, 3);
  const std::string path = Write("growing", bytes);
  const auto appended = RandomBytes(70000, 4);
  WorkPool pool(1);
  // The pool's one thread is held busy before the call, so the calling thread
  // reads every range (its helper task would otherwise be queued first).
  std::promise<void> release;
  std::promise<void> holding;
  pool.Submit([held = release.get_future().share(), &holding] {
    holding.set_value();
    held.wait();
  });
  holding.get_future().wait();
  bool grown = false;
  const FileCrcHooks hooks{nullptr,
                           [&] {
                             if (grown) return;
                             grown = true;
                             std::ofstream out(path, std::ios::binary | std::ios::app);
                             out.write(reinterpret_cast<const char*>(appended.data()),
                                       static_cast<std::streamsize>(appended.size()));
                           },
                           nullptr};
  const std::uint32_t crc = FileCrc32(path, ProgressTarget::kNone, hooks, &pool);
  release.set_value();
  bytes.insert(bytes.end(), appended.begin(), appended.end());
  EXPECT_EQ(crc, ReferenceCrc32(bytes));
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// A hook that throws ends the call with its exception once no thread reads
// the file any more; the file is closed and the pool goes on working.
TEST_F(FileCrc32Test, AThrowingHookStopsEveryRange) {
  struct Abort {};
  const auto bytes = RandomBytes(kSplitFileFrom * 2, 9);
  const std::string path = Write("aborted", bytes);
  WorkPool pool(3);
  const std::size_t open_before = OpenDescriptors();
  for (int throw_at : {1, 50, 2000}) {
    int pumps = 0;
    const FileCrcHooks hooks{nullptr,
                             [&] {
                               if (++pumps == throw_at) throw Abort{};
                             },
                             nullptr};
    EXPECT_THROW(FileCrc32(path, ProgressTarget::kNone, hooks, &pool), Abort) << throw_at;
    EXPECT_EQ(pumps, throw_at);
    EXPECT_EQ(OpenDescriptors(), open_before) << throw_at;
  }
  EXPECT_EQ(FileCrc32(path, &pool), ReferenceCrc32(bytes));
}

struct Outcome {
  bool threw = false;
  int error_number = 0;
  std::string what;
  std::size_t hook_calls = 0;
};

Outcome RunFileCrc32(const std::string& path) {
  Outcome outcome;
  Recorder recorder;
  try {
    FileCrc32(path, ProgressTarget::kCreateBar, recorder.Hooks());
  } catch (const FileError& e) {
    outcome.threw = true;
    outcome.error_number = e.error_number();
    outcome.what = e.what();
  }
  outcome.hook_calls = recorder.events.size();
  return outcome;
}

// Root reads any file whatever its mode, so the call runs in a child that has
// become the user "nobody"; the outcome comes back through a pipe.
Outcome RunFileCrc32AsNobody(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string report = "nosetuid";
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
      const Outcome o = RunFileCrc32(path);
      report = std::to_string(o.threw) + " " + std::to_string(o.error_number) + " " +
               std::to_string(o.hook_calls) + " " + o.what;
    }
    const ssize_t written = ::write(fds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome outcome;
  std::istringstream in(report);
  in >> outcome.threw >> outcome.error_number >> outcome.hook_calls;
  std::getline(in >> std::ws, outcome.what);
  if (report == "nosetuid") outcome.what = report;
  return outcome;
}

TEST_F(FileCrc32Test, UnreadableFileThrowsFileErrorWithErrnoAndPath) {
  const std::string path = Write("locked", "123456789");
  fs::permissions(path, fs::perms::none);
  fs::permissions(dir_, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  const Outcome o = ::geteuid() == 0 ? RunFileCrc32AsNobody(path) : RunFileCrc32(path);
  if (o.what == "nosetuid")
    GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
  EXPECT_TRUE(o.threw);
  EXPECT_EQ(o.error_number, EACCES);
  EXPECT_NE(o.what.find("I/O error 13"), std::string::npos) << o.what;
  EXPECT_NE(o.what.find(path), std::string::npos) << o.what;
  EXPECT_EQ(o.hook_calls, 0u);
}

// /proc/self/mem is a regular file whose first page cannot be read (EIO).
TEST_F(FileCrc32Test, ReadErrorThrowsFileErrorWithErrnoAndPath) {
  const std::string path = "/proc/self/mem";
  if (!IsExistingFile(path)) GTEST_SKIP() << path << " is not available here";
  const Outcome o = RunFileCrc32(path);
  EXPECT_TRUE(o.threw);
  EXPECT_EQ(o.error_number, EIO);
  EXPECT_NE(o.what.find(path), std::string::npos) << o.what;
  EXPECT_EQ(o.hook_calls, 0u);
}

}  // namespace
}  // namespace zelvo
