// Throughput of every digest on a warm 1 GiB file, read in the engine's
// 64 KiB blocks as a checker reads it, next to the reference tools (md5sum,
// sha*sum, b2sum, xxhsum) and `cat` on the same file. Each figure is the best
// of the given number of rounds (default 3).
//
//   digest_bench [rounds] [file]   (file default: $TMPDIR or /tmp/zelvo-digest-bench.bin)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "digest_state.h"
#include "zelvo/crc32.h"
#include "zelvo/digest.h"

namespace {

using zelvo::DigestAlgorithm;
using A = DigestAlgorithm;

constexpr std::uint64_t kFileSize = std::uint64_t{1} << 30;

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

void MakeFile(const std::string& path) {
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (probe && static_cast<std::uint64_t>(probe.tellg()) == kFileSize) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 rng(1);
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  for (std::uint64_t done = 0; done < kFileSize; done += block.size() * 8) {
    for (auto& word : block) word = rng();
    out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
  }
}

// Reads the file in 64 KiB blocks and hands each to `feed`.
template <typename Feed>
void ReadFile(const std::string& path, Feed&& feed) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) std::exit(1);
  auto buffer = std::make_unique<char[]>(zelvo::kFileBlockSize);
  for (;;) {
    const ssize_t n = read(fd, buffer.get(), zelvo::kFileBlockSize);
    if (n <= 0) break;
    feed(buffer.get(), static_cast<std::size_t>(n));
  }
  close(fd);
}

double Best(int rounds, const std::function<void()>& run) {
  double best = 1e99;
  for (int i = 0; i < rounds; ++i) best = std::min(best, zelvo::bench::Seconds(run));
  return best;
}

double GBps(double seconds) {
  return static_cast<double>(kFileSize) / seconds / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* tmp = std::getenv("TMPDIR");
  const std::string path =
      argc > 2 ? argv[2] : std::string(tmp ? tmp : "/tmp") + "/zelvo-digest-bench.bin";
  MakeFile(path);
  ReadFile(path, [](const char*, std::size_t) {});  // warm the page cache

  std::printf("CPU: %s\nfile: %s (1 GiB, warm), best of %d rounds, 64 KiB reads\n",
              CpuModel().c_str(), path.c_str(), rounds);
  std::printf("XXH3/XXH128 entry points: %s\n\n",
              zelvo::detail::XxhUsesDispatch() ? "libxxhash x86 dispatcher" : "plain");

  const double cat = Best(rounds, [&] { zelvo::bench::RunQuietly({"/bin/cat", path}); });
  const double read_only = Best(rounds, [&] { ReadFile(path, [](const char*, std::size_t) {}); });
  const double crc = Best(rounds, [&] {
    std::uint32_t value = 0xFFFFFFFFu;
    ReadFile(path, [&](const char* p, std::size_t n) { value = zelvo::Crc32Update(value, p, n); });
    if (value == 1) std::puts("");
  });
  std::printf("%-22s %8s %-22s %8s %8s\n", "ours", "GB/s", "reference tool", "GB/s", "ours/tool");
  std::printf("%-22s %8.2f %-22s %8.2f\n", "read only", GBps(read_only), "cat > /dev/null",
              GBps(cat));
  std::printf("%-22s %8.2f\n", "crc32", GBps(crc));

  struct Row {
    A algorithm;
    std::vector<std::string> tool;
  };
  const Row rows[] = {
      {A::kMd5, {"/usr/bin/md5sum"}},           {A::kSha1, {"/usr/bin/sha1sum"}},
      {A::kSha224, {"/usr/bin/sha224sum"}},     {A::kSha256, {"/usr/bin/sha256sum"}},
      {A::kSha384, {"/usr/bin/sha384sum"}},     {A::kSha512, {"/usr/bin/sha512sum"}},
      {A::kBlake2b, {"/usr/bin/b2sum"}},        {A::kXxh32, {"/usr/bin/xxhsum", "-H0"}},
      {A::kXxh64, {"/usr/bin/xxhsum", "-H1"}},  {A::kXxh3, {"/usr/bin/xxhsum", "-H3"}},
      {A::kXxh128, {"/usr/bin/xxhsum", "-H2"}},
  };
  for (const Row& row : rows) {
    const double ours = Best(rounds, [&] {
      zelvo::Digest digest(row.algorithm);
      ReadFile(path, [&](const char* p, std::size_t n) { digest.Update(p, n); });
      digest.Finish();
    });
    std::vector<std::string> args = row.tool;
    args.push_back(path);
    std::string tool_name = row.tool[0].substr(row.tool[0].rfind('/') + 1);
    if (row.tool.size() > 1) tool_name += " " + row.tool[1];
    if (access(row.tool[0].c_str(), X_OK) != 0) {
      std::printf("%-22s %8.2f %-22s %8s\n", std::string(zelvo::DigestName(row.algorithm)).c_str(),
                  GBps(ours), tool_name.c_str(), "missing");
      continue;
    }
    const double tool = Best(rounds, [&] { zelvo::bench::RunQuietly(args); });
    std::printf("%-22s %8.2f %-22s %8.2f %8.2f\n",
                std::string(zelvo::DigestName(row.algorithm)).c_str(), GBps(ours),
                tool_name.c_str(), GBps(tool), tool / ours);
  }

  // One read feeding several digests, as a checker does for a line whose
  // algorithm is ambiguous (32 digits: MD5 or XXH128), the CRC riding along.
  const std::vector<std::vector<A>> sets = {
      {A::kMd5, A::kXxh128}, {A::kSha256, A::kSha512}, {A::kXxh64, A::kXxh3}};
  for (const auto& set : sets) {
    const double seconds = Best(rounds, [&] {
      zelvo::DigestSet digests(set, true);
      ReadFile(path, [&](const char* p, std::size_t n) { digests.Update(p, n); });
      digests.Finish();
    });
    std::string name = "crc32";
    for (const A algorithm : set) name += "+" + std::string(zelvo::DigestName(algorithm));
    std::printf("%-22s %8.2f   (one pass)\n", name.c_str(), GBps(seconds));
  }
  return 0;
}
