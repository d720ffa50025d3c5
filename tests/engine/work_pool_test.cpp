// WorkPool: tasks run, queued ones are dropped on destruction, and a process
// that may start no thread still gets its work done.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <latch>

#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

TEST(WorkPool, RunsEveryTask) {
  std::atomic<int> ran{0};
  {
    WorkPool pool(3);
    EXPECT_EQ(pool.workers(), 3);
    std::latch done(100);
    for (int i = 0; i < 100; ++i) {
      const auto task = [&] {
        ++ran;
        done.count_down();
      };
      if (i % 2 == 0) {
        pool.Submit(task);
      } else {
        pool.SubmitFirst(task);
      }
    }
    done.wait();
  }
  EXPECT_EQ(ran, 100);
}

// The threads of this process, as the kernel lists them.
int ThreadCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(WorkPool, DeferredStartWaitsForTheFirstTask) {
  const int before = ThreadCount();
  WorkPool pool(2, WorkPool::Start::kOnFirstTask);
  EXPECT_EQ(pool.workers(), 2);  // what it will have
  EXPECT_EQ(ThreadCount(), before);
  std::promise<void> ran;
  pool.Submit([&] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_EQ(pool.workers(), 2);
  EXPECT_GE(ThreadCount(), before + 2);  // a sanitizer may start one of its own
}

TEST(WorkPool, SubmitFirstJumpsTheQueue) {
  WorkPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<int> order;  // written by the one worker only
  std::latch done(3);
  pool.Submit([released] { released.wait(); });  // holds the worker
  pool.Submit([&] {
    order.push_back(2);
    done.count_down();
  });
  pool.Submit([&] {
    order.push_back(3);
    done.count_down();
  });
  pool.SubmitFirst([&] {
    order.push_back(1);
    done.count_down();
  });
  release.set_value();
  done.wait();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(WorkPool, WithoutWorkersTasksRunAtOnce) {
  WorkPool pool(0);
  EXPECT_EQ(pool.workers(), 0);
  int ran = 0;
  pool.Submit([&] { ++ran; });
  pool.SubmitFirst([&] { ++ran; });
  EXPECT_EQ(ran, 2);
}

// A process limit of 0 lets no thread start (root is exempt, so the child
// becomes "nobody" first). The pool must neither abort nor lose work.
TEST(WorkPool, ThreadsThatCannotStartAreLeftOut) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(4);
    WorkPool pool(8);
    int ran = 0;
    pool.Submit([&] { ++ran; });
    ::_exit(pool.workers() == 0 && ran == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UsableCpuCount, MatchesTheAffinityMask) {
  cpu_set_t set;
  ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(UsableCpuCount(), CPU_COUNT(&set));
}

}  // namespace
}  // namespace zelvo
