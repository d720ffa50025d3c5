// Peak resident memory of sfvmake -r on trees of 20, 200 and (optionally)
// more folders of 1,000 small files: the tree is walked twice and written as
// it goes, so the peak should not grow with the number of folders (goal:
// under 8 MiB for 200 folders). Prints each peak and the ratio to the first.
//
// Usage: make_tree_memory_bench [largest-folder-count]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int kFilesPerFolder = 1000;

// Runs sfvmake -r in `dir`; the child's peak resident memory in KiB, or -1.
long PeakOfRun(const std::string& dir) {
  const std::string sfv = dir + "/tree.sfv";
  std::vector<std::string> args{SFVMAKE_PATH, "-r", sfv, "*.bin"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 200;
  char pattern[] = "/tmp/zelvo-make-tree-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::printf("sfvmake -r, folders of %d files of a few bytes each:\n", kFilesPerFolder);
  std::printf("  %8s %10s %12s %10s\n", "folders", "files", "peak KiB", "x first");
  long first = 0;
  int made = 0;
  for (int folders : {20, largest}) {
    for (; made < folders; ++made) {
      char name[32];
      std::snprintf(name, sizeof name, "/folder%04d", made);
      const std::string folder = dir + name;
      ::mkdir(folder.c_str(), 0755);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        char file[32];
        std::snprintf(file, sizeof file, "/file%04d.bin", f);
        std::ofstream(folder + file) << made << ' ' << f;
      }
    }
    PeakOfRun(dir);  // warm the page cache
    const long peak = PeakOfRun(dir);
    if (peak < 0) {
      std::fprintf(stderr, "sfvmake -r failed\n");
      std::filesystem::remove_all(dir);
      return 1;
    }
    if (first == 0) first = peak;
    std::printf("  %8d %10d %12ld %10.2f\n", folders, folders * kFilesPerFolder, peak,
                static_cast<double>(peak) / static_cast<double>(first));
  }
  std::printf("goal: under %d KiB for 200 folders, not growing with the folders\n", 8 * 1024);
  std::filesystem::remove_all(dir);
  return 0;
}
