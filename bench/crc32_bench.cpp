// Prints the throughput of every CRC-32 kernel on a 64 KiB block that stays in
// cache and on a 256 MiB buffer that does not, next to memcpy of the same size.
// Each figure is the best of several timed rounds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "crc32_kernels.h"

namespace {

using Clock = std::chrono::steady_clock;

struct AlignedFree {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char[], AlignedFree>;

Buffer MakeBuffer(std::size_t size, bool random) {
  Buffer buffer(static_cast<unsigned char*>(std::aligned_alloc(64, size)));
  if (!buffer) throw std::bad_alloc();
  std::mt19937_64 rng(size);
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t v = random ? rng() : 0;
    std::memcpy(buffer.get() + i, &v, std::min<std::size_t>(8, size - i));
  }
  return buffer;
}

// Keeps the compiler from dropping work whose result is never read.
void Keep(const void* p) {
  asm volatile("" : : "r"(p) : "memory");
}
volatile std::uint32_t g_sink;

// Best bytes per second of many short rounds, so that a round disturbed by
// other work on the machine does not count. A round repeats `work` until it has
// run `min_round` (at least once); rounds go on until `budget` is spent and at
// least three have run.
template <typename Work>
double BestRate(std::size_t bytes_per_call, std::chrono::duration<double> min_round,
                std::chrono::duration<double> budget, Work work) {
  double best = 0;
  const auto begin = Clock::now();
  for (int round = 0; round < 3 || Clock::now() - begin < budget; ++round) {
    std::size_t calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
      work();
      ++calls;
      elapsed = Clock::now() - start;
    } while (elapsed < min_round);
    best = std::max(best, static_cast<double>(bytes_per_call * calls) / elapsed.count());
  }
  return best;
}

struct Size {
  const char* label;
  std::size_t bytes;
  std::chrono::duration<double> min_round;
  std::chrono::duration<double> budget;
};

bool Wanted(const char* name, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace

// Usage: crc32_bench [kernel name...]   (default: every kernel)
int main(int argc, char** argv) {
  using zelvo::detail::AvailableKernels;
  const Size sizes[] = {
      {"64 KiB (in cache)", std::size_t{64} << 10, std::chrono::milliseconds(10),
       std::chrono::milliseconds(1500)},
      {"256 MiB (memory)", std::size_t{256} << 20, std::chrono::milliseconds(0),
       std::chrono::milliseconds(3000)},
  };

  std::vector<std::vector<double>> rates(AvailableKernels().size() + 1);  // last row: memcpy
  for (const auto& size : sizes) {
    const Buffer source = MakeBuffer(size.bytes, true);
    const Buffer target = MakeBuffer(size.bytes, false);
    rates.back().push_back(BestRate(size.bytes, size.min_round, size.budget, [&] {
      std::memcpy(target.get(), source.get(), size.bytes);
      Keep(target.get());
    }));
    for (std::size_t k = 0; k < AvailableKernels().size(); ++k) {
      const auto& kernel = AvailableKernels()[k];
      if (!kernel.supported || !Wanted(kernel.name, argc, argv)) {
        rates[k].push_back(0);
        continue;
      }
      std::uint32_t crc = 0xFFFFFFFFu;
      rates[k].push_back(BestRate(size.bytes, size.min_round, size.budget,
                                  [&] { crc = kernel.fn(crc, source.get(), size.bytes); }));
      g_sink = crc;
    }
  }

  std::printf("CRC-32 throughput, GB/s (1 GB = 1e9 bytes); chosen kernel here: %s\n\n",
              zelvo::detail::ActiveKernel().name);
  std::printf("%-10s", "");
  for (const auto& size : sizes) std::printf("  %-24s", size.label);
  std::printf("\n%-10s", "");
  for (std::size_t s = 0; s < std::size(sizes); ++s)
    std::printf("  %8s  %-14s", "GB/s", "x memcpy");
  std::printf("\n");
  for (std::size_t k = 0; k < rates.size(); ++k) {
    const bool is_memcpy = k == AvailableKernels().size();
    std::printf("%-10s", is_memcpy ? "memcpy" : AvailableKernels()[k].name);
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
      if (!is_memcpy && !AvailableKernels()[k].supported) {
        std::printf("  %-24s", "(CPU lacks it)");
        continue;
      }
      if (!is_memcpy && !Wanted(AvailableKernels()[k].name, argc, argv)) {
        std::printf("  %-24s", "(not run)");
        continue;
      }
      std::printf("  %8.2f  %-14.2f", rates[k][s] / 1e9, rates[k][s] / rates.back()[s]);
    }
    std::printf("\n");
  }
  return 0;
}
