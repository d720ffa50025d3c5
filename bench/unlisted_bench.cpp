// sfvverify -u next to the same run without it, on one folder of 100 SFV
// files that list 100 small files each, plus one file no SFV lists: every SFV
// of the folder is read once for the unlisted files, so -u should cost little.
// Prints the medians of alternating rounds and their ratio.
//
// Usage: unlisted_bench [rounds]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int kSfvFiles = 100;
constexpr int kFilesPerSfv = 100;

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvo::bench;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  char pattern[] = "/tmp/zelvo-unlisted-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::vector<std::string> sfvs;
  for (int s = 0; s < kSfvFiles; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "part%03d.sfv", s);
    std::ofstream sfv(dir + "/" + name, std::ios::binary);
    for (int f = 0; f < kFilesPerSfv; ++f) {
      char file[32];
      std::snprintf(file, sizeof file, "f%03d_%03d.bin", s, f);
      std::ofstream(dir + "/" + file, std::ios::binary) << "x";
      sfv << file << " 8CDC1683\r\n";
    }
    sfvs.push_back(dir + "/" + name);
  }
  std::ofstream(dir + "/stray.txt") << "stray";

  std::vector<std::string> plain{SFVVERIFY_PATH, "-q"};
  plain.insert(plain.end(), sfvs.begin(), sfvs.end());
  std::vector<std::string> unlisted{SFVVERIFY_PATH, "-q", "-u"};
  unlisted.insert(unlisted.end(), sfvs.begin(), sfvs.end());
  // Warm the page cache and check the run works.
  if (!RunQuietly(plain) || !RunQuietly(unlisted)) std::fprintf(stderr, "a run failed\n");

  std::vector<double> without, with;
  for (int round = 0; round < rounds; ++round) {
    without.push_back(Seconds([&] { RunQuietly(plain); }));
    with.push_back(Seconds([&] { RunQuietly(unlisted); }));
  }
  const Spread a = SpreadOf(without);
  const Spread b = SpreadOf(with);
  std::printf("%d SFV files of %d files each and one unlisted file, median of %d rounds:\n",
              kSfvFiles, kFilesPerSfv, rounds);
  std::printf("  %-22s %9.3f s (%.3f..%.3f)\n", "sfvverify -q", a.median, a.min, a.max);
  std::printf("  %-22s %9.3f s (%.3f..%.3f)\n", "sfvverify -q -u", b.median, b.min, b.max);
  std::printf("  -u costs %.2fx the run without it (goal: at most 1.5x)\n", b.median / a.median);
  std::filesystem::remove_all(dir);
  return 0;
}
