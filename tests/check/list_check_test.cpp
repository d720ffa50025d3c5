// The list checker: every line of a list to its verdict, in list order on
// any number of threads, a file its group shares read once for all the
// lines naming it, and a file folder-relative names resolve in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/digest.h"
#include "zelvo/list_check.h"
#include "zelvo/sfv_tree.h"

namespace zelvo::testing {
namespace {

using A = DigestAlgorithm;

// What the reporter was given, a line each: "name verdict bytes".
class RecordingReporter : public ListReporter {
 public:
  void BeginLine(const GroupLine& line, const CheckTask&, std::uint64_t) override {
    begun.push_back(line.entry.name);
  }
  void EndLine(const GroupLine& line, const CheckTask&, const LineResult& result) override {
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun.back(), line.entry.name);  // ended in the order begun
    const char* verdicts[] = {"good", "bad", "missing", "not-supported", "no-entry"};
    ended.push_back(line.entry.name + " " +
                    (result.error ? "error" : verdicts[static_cast<int>(result.verdict)]) + " " +
                    std::to_string(result.bytes));
  }
  std::vector<std::string> begun;
  std::vector<std::string> ended;
};

std::vector<std::string> CheckLists(const std::vector<SfvToCheck>& lists, int jobs, bool planned,
                                    int folder = AT_FDCWD) {
  RecordingReporter reporter;
  SharedNameResolver names;
  names.SetFolder(folder);
  GroupReads group;
  if (planned) {
    group.group = PlanGroup(lists, names);
    group.reads = SharedReads(group.group.shared.size());
  }
  ListChecker checker(jobs, reporter, nullptr, 0, names);
  for (const SfvToCheck& list : lists) {
    ListEntryReader entries(list, {}, folder);
    checker.CheckList(entries, list.directory, false, planned ? &group : nullptr);
  }
  return reporter.ended;
}

TEST(ListCheckTest, EveryLineComesToItsVerdictInListOrder) {
  TempDir dir;
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  const std::string sha_a = DigestOf(A::kSha256, "a");
  WriteFile(dir / "sums.sha256", sha_a + "  a\n" + sha_a + "  b\n" + sha_a +
                                     "  gone\nnot a line\n" + "BLAKE2s-256 (a) = " + sha_a + "\n");
  WriteFile(dir / "a.sfv", "a E8B7BE43\r\nb E8B7BE43\r\ngone 00000000\r\n");
  std::vector<SfvToCheck> lists = {{dir.path() + "/", "sums.sha256", "sums.sha256"},
                                   {dir.path() + "/", "a.sfv", "a.sfv"}};
  for (SfvToCheck& list : lists) SetKindByName(list);
  const std::vector<std::string> expected = {"a good 1",    "b bad 1",           "gone missing 0",
                                             " no-entry 0", "a not-supported 0", "a good 1",
                                             "b bad 1",     "gone missing 0"};
  for (const int jobs : {1, 4}) {
    EXPECT_EQ(CheckLists(lists, jobs, false), expected) << jobs << " jobs";
  }
  // Planned as a group, the file several lines name is read by the first
  // of them alone; the verdicts stay.
  const std::vector<std::string> shared = {"a good 1",    "b bad 1",           "gone missing 0",
                                           " no-entry 0", "a not-supported 0", "a good 0",
                                           "b bad 0",     "gone missing 0"};
  for (const int jobs : {1, 4}) {
    EXPECT_EQ(CheckLists(lists, jobs, true), shared) << jobs << " jobs";
  }
}

TEST(ListCheckTest, NamesResolveInTheResolversFolder) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  WriteFile(dir / "sub/A", "a");
  WriteFile(dir / "sub/l.sfv", "a E8B7BE43\r\nsub2/x 00000000\r\n");
  const int folder = ::open((dir / "sub").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  SfvToCheck list{"", "l.sfv", "l.sfv"};
  SetKindByName(list);
  // Found in another letter case within the folder, never in the working one.
  EXPECT_EQ(CheckLists({list}, 1, false, folder),
            (std::vector<std::string>{"a good 1", "sub2/x missing 0"}));
  ::close(folder);
}

}  // namespace
}  // namespace zelvo::testing
