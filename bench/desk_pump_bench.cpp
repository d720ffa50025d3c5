// FileCrc32 on a cached file: the console variant next to the desktop variant
// with the program's own hooks (the throttled MessagePump and a shown Gauge),
// printed with their ratio in one run. A run with a pump on every call shows
// what the throttle saves.
//
// Usage: desk_pump_bench [size in MiB, default 1024] [folder, default $TMPDIR or /tmp]
#include <QApplication>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "window/gauge.h"
#include "window/message_pump.h"
#include "zelvo/crc32.h"

namespace {

using Clock = std::chrono::steady_clock;

// The generator is seeded with the size, so a given size always yields the same bytes and the same
// CRC. Only one 1 MiB block is random; it is written `mib` times, which keeps the setup short and
// the memory use small.
bool WriteTestFile(const std::string& path, std::size_t mib) {
  std::vector<char> block(1 << 20);
  std::mt19937_64 rng(mib);
  for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
    const std::uint64_t v = rng();
    std::copy_n(reinterpret_cast<const char*>(&v), 8, block.begin() + i);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < mib && out; ++i) {
    // Changes the first byte from block to block, so neighbouring blocks differ; the value wraps
    // after 256 blocks.
    block[0] = static_cast<char>(i);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

// The CRC travels with the time so that each timed run can also be checked for a correct result.
struct Timed {
  double seconds;
  std::uint32_t crc;
};

Timed Time(const std::function<std::uint32_t()>& run) {
  const auto start = Clock::now();
  const std::uint32_t crc = run();
  return {std::chrono::duration<double>(Clock::now() - start).count(), crc};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Text that is not a number becomes 0 here, which the `mib == 0` test below refuses before a
  // file is created.
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  std::string folder = argc > 2 ? argv[2] : "";
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  // Qt is shown the program name only, so the size and folder are not taken for Qt options.
  // QApplication keeps a reference to this variable, so it must live as long as `app`.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  const std::string path = folder + "/zelvo_desk_pump_bench.bin";
  if (mib == 0 || !WriteTestFile(path, mib)) {
    std::fprintf(stderr, "cannot write %zu MiB to %s\n", mib, path.c_str());
    return 1;
  }

  // The desktop program's hooks: a bar that is shown and repainted, the throttled pump.
  QWidget window;
  window.resize(689, 435);
  // The window is the parent and deletes the gauge, hence no delete here.
  auto* gauge = new zelvo::desk::Gauge(&window);
  gauge->setGeometry(184, 72, 497, 25);
  window.show();
  zelvo::desk::MessagePump throttled;
  zelvo::desk::MessagePump every_call(std::chrono::milliseconds(0));
  // The returned hooks hold a reference to `pump` and the bare gauge pointer, so both must outlive
  // them. The progress target is ignored: whichever bar is named, this one gauge moves.
  auto hooks_with = [gauge](zelvo::desk::MessagePump& pump) {
    zelvo::FileCrcHooks hooks;
    hooks.set_progress = [gauge](zelvo::ProgressTarget, int percent) {
      zelvo::desk::SetGaugeProgress(gauge, percent);
    };
    hooks.pump_messages = [&pump] { pump.Pump(); };
    return hooks;
  };
  const zelvo::FileCrcHooks desktop_hooks = hooks_with(throttled);
  const zelvo::FileCrcHooks every_call_hooks = hooks_with(every_call);

  auto console = [&] { return zelvo::FileCrc32(path); };
  auto desktop = [&] {
    return zelvo::FileCrc32(path, zelvo::ProgressTarget::kCheckReleaseBar, desktop_hooks);
  };
  auto unthrottled = [&] {
    return zelvo::FileCrc32(path, zelvo::ProgressTarget::kCheckReleaseBar, every_call_hooks);
  };

  const std::uint32_t expected = console();  // also brings the file into the page cache
  constexpr int kRounds = 5;
  // Larger than any real time, so the first round always replaces it.
  double best_console = 1e30, best_desktop = 1e30, best_unthrottled = 1e30;
  bool same = true;
  // The two variants alternate, so a slow phase of the machine tends to touch both rather than
  // just one.
  for (int round = 0; round < kRounds; ++round) {
    const Timed c = Time(console);
    const Timed d = Time(desktop);
    best_console = std::min(best_console, c.seconds);
    best_desktop = std::min(best_desktop, d.seconds);
    same = same && c.crc == expected && d.crc == expected;
  }
  const Timed u = Time(unthrottled);
  best_unthrottled = u.seconds;
  same = same && u.crc == expected;
  // Removed before the CRC result is acted on, so a mismatch leaves no test file behind either.
  QFile::remove(QString::fromStdString(path));

  const double size = static_cast<double>(mib);
  const double console_rate = size / best_console;
  const double desktop_rate = size / best_desktop;
  const double unthrottled_rate = size / best_unthrottled;
  // Equals best console time over best desktop time. With 1024 MiB in 0.20 s and 0.25 s the rates
  // are 5120 and 4096 MiB/s, the ratio is 0.8 and the line reads BELOW. This affects the printed
  // word only; the exit code depends on the CRCs.
  const double ratio = desktop_rate / console_rate;
  std::printf("FileCrc32 on a cached %zu MiB file (best of %d rounds), CRC %08X\n", mib, kRounds,
              expected);
  std::printf("  console variant:                      %9.1f MiB/s\n", console_rate);
  std::printf("  desktop variant (pump every 10 ms):   %9.1f MiB/s\n", desktop_rate);
  std::printf("  desktop variant (pump on every call): %9.1f MiB/s (one round)\n",
              unthrottled_rate);
  std::printf("  desktop / console:                    %9.3f (%s 0.9)\n", ratio,
              ratio >= 0.9 ? "at least" : "BELOW");
  std::printf("  pump on every call / console:         %9.3f\n", unthrottled_rate / console_rate);
  std::printf("  bar shows %d%%\n", gauge->progress());
  if (!same) {
    std::printf("CRC MISMATCH between the variants\n");
    return 1;
  }
  return 0;
}
