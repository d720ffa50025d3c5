// The desktop program against the console tools, timed side by side in
// alternating rounds of one run (9 by default): the check-release run
// (offscreen, with its real hooks, pump and panes) against sfvverify with its
// defaults on a warm 1 GiB release of 16 x 64 MiB, and the create run on
// 10,000 files of 512 bytes against sfvmake. Each window figure counts from
// the click to the end of the run. The ratio of each round is taken, and the
// median, min and max printed, with the CPU, the load average and the
// ZELVO_CRC_KERNEL setting (run it once more with ZELVO_CRC_KERNEL=pclmul).
//
// Usage: desk_speed_bench [rounds] (files in $TMPDIR or /tmp)
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/desk_builder.h"
#include "bench_common.h"
#include "modes/check_release_mode.h"
#include "modes/create_mode.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/file_browser.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/status_pane.h"
#include "zelvo/crc32.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/work_pool.h"

// RunQuietly passes this environment to the tools it starts, so a ZELVO_CRC_KERNEL setting reaches
// sfvverify and sfvmake as well as this process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using zelvo::bench::RunQuietly;
using zelvo::bench::Seconds;
using zelvo::bench::Spread;
using zelvo::bench::SpreadOf;

// Swallows requests to open a page, so no browser can start during a timed run.
class NoWeb : public zelvo::desk::WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// Fills `folder` with `count` files of `size` bytes, the same on each run because the seed is the
// count. Random data is written eight bytes at a time, so a tail shorter than eight would stay
// zero; 64 MiB and 512 both divide evenly. With a non-null `sfv`, an entry for each file is
// appended to it.
void WriteFiles(const fs::path& folder, int count, std::size_t size, std::ofstream* sfv) {
  fs::create_directories(folder);
  std::mt19937_64 rng(count);
  std::vector<char> bytes(size);
  for (int i = 0; i < count; ++i) {
    for (std::size_t j = 0; j + 8 <= bytes.size(); j += 8) {
      const std::uint64_t v = rng();
      std::copy_n(reinterpret_cast<const char*>(&v), 8, bytes.begin() + j);
    }
    char name[32];
    // A count of 16 gives release.r00 to release.r15, and 10,000 gives f00000.r00 to f09999.r00.
    // The five digits keep the larger set's names equally long and in numeric order.
    std::snprintf(name, sizeof name, count > 100 ? "f%05d.r00" : "release.r%02d", i);
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written out before FileCrc32 reads it below.
    std::ofstream(folder / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    if (sfv) *sfv << zelvo::EntryLine(name, zelvo::FileCrc32((folder / name).string())) << "\r\n";
  }
}

// Returns the first line that starts with `key`, or simply the first line when `key` is null. A
// file that cannot be opened and a key that is not found both give "?".
std::string FirstLineOf(const char* path, const char* key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (key == nullptr || line.starts_with(key)) return line;
  }
  return "?";
}

// `target` is only printed beside the figures; nothing compares the ratios with it.
void PrintRatio(const char* what, const std::vector<double>& ratios, const char* target) {
  const Spread s = SpreadOf(ratios);
  std::printf("  %-48s %6.2f (%.2f-%.2f)   target %s\n", what, s.median, s.min, s.max, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // At least one round is forced, since SpreadOf reads the first and last element and must not get
  // an empty series. Text that is not a number becomes 0 and so runs one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // Both tool paths are macros that the build has to define; there is no argument to replace them.
  const std::string verify = SFVVERIFY_PATH;
  const std::string make = SFVMAKE_PATH;
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  const char* kernel = std::getenv("ZELVO_CRC_KERNEL");
  std::printf("CPU:         %s (%d usable)\n",
              FirstLineOf("/proc/cpuinfo", "model name").c_str() + 13, zelvo::UsableCpuCount());
  std::printf("Kernel:      %s\n", kernel && *kernel ? kernel : "the CPU's choice");
  std::printf("Load before: %s\n", FirstLineOf("/proc/loadavg", nullptr).c_str());

  // mkdtemp writes the final name over the X characters in place, so the string must be writable
  // and `work` is taken from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "zelvo-desk-speed-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path work = pattern;
  std::printf("Making the files in %s ...\n", work.c_str());
  std::fflush(stdout);
  {
    // The folder must exist before the SFV can be opened in it, so it is made here ahead of
    // WriteFiles. The enclosing block closes the stream, which flushes the last entries before a
    // check reads them.
    fs::create_directories(work / "large");
    std::ofstream sfv(work / "large" / "release.sfv", std::ios::binary);
    WriteFiles(work / "large", 16, 64u << 20, &sfv);
  }
  WriteFiles(work / "small", 10000, 512, nullptr);
  // The created SFVs go to a folder of their own, so they never join the 10,000 inputs that the
  // mask and the window's list cover.
  fs::create_directories(work / "out");

  zelvo::desk::testing::ScriptedDialogs dialogs;
  NoWeb web;
  zelvo::desk::MessagePump pump;  // the program's own
  const zelvo::desk::Desk desk = zelvo::desk::BuildDesk({dialogs, web, pump});
  desk.window->show();

  // Every check below only ever lowers this flag, so one bad run in any round still fails the
  // program at the end.
  bool ok = true;
  // Check-release run against sfvverify.
  const std::string sfv = (work / "large" / "release.sfv").string();
  const QString summary =
      QStringLiteral("[ 16 files processed ] - [ 16 good ] - [ 0 bad ] - [ 0 missing ]");
  // The summary is expected third from the end of the log; the size test keeps that index from
  // going negative. This reading of the log is part of the timed step.
  auto check_in_window = [&] {
    desk.check_release->StartCheck(QByteArray::fromStdString(sfv));
    const QStringList log = zelvo::desk::StatusLines(desk.check_release->Status2);
    ok = ok && log.size() >= 3 && log.at(log.size() - 3) == summary;
  };
  // RunQuietly stands before `&& ok` on purpose: the other way round, an earlier failure would
  // skip the tool and the round would time nothing.
  auto check_with_verify = [&] { ok = RunQuietly({verify, sfv}) && ok; };
  check_with_verify();  // warms the page cache
  check_in_window();
  std::vector<double> check_ratios;
  std::vector<double> verify_times, window_times;
  for (int round = 0; round < rounds; ++round) {
    verify_times.push_back(Seconds(check_with_verify));
    window_times.push_back(Seconds(check_in_window));
    // Dividing within the round compares two neighbouring runs, so slow drift in load largely
    // cancels. For example, 0.42 s in the window against 0.40 s for sfvverify gives 1.05.
    check_ratios.push_back(window_times.back() / verify_times.back());
  }

  // Create run against sfvmake.
  desk.window->cmdLabel1Click();
  zelvo::desk::CreateMode& create = *desk.create;
  create.browser().OpenFolder(QFile::decodeName((work / "small").c_str()));
  // The list is filled once, outside the timing and without a refill between rounds, so the timed
  // step begins at the create click.
  create.AddAll1Click();
  ok = ok && create.ListBox1->count() == 10000;
  create.SFVname1->setText(QFile::decodeName((work / "out" / "desk.sfv").c_str()));
  const std::string made = (work / "out" / "make.sfv").string();
  // No shell is involved in starting the tool, so sfvmake receives the asterisk itself and not
  // 10,000 expanded names.
  const std::string mask = (work / "small" / "*").string();
  auto create_in_window = [&] {
    // Exactly one new box, the success message, may appear per run. Comparing with the count from
    // before the click makes an extra question or error fail the run.
    const std::size_t boxes = dialogs.shown.size();
    create.CreateSFVnowClick();
    ok =
        ok && dialogs.shown.size() == boxes + 1 &&
        dialogs.shown.back().text == QStringLiteral("Your SFV file has been created successfully!");
  };
  auto create_with_make = [&] { ok = RunQuietly({make, made, mask}) && ok; };
  // One untimed run of each comes first, so in the timed rounds both output files already exist
  // and the inputs have been read before.
  create_with_make();
  create_in_window();
  std::vector<double> create_ratios, make_times, create_times;
  for (int round = 0; round < rounds; ++round) {
    make_times.push_back(Seconds(create_with_make));
    create_times.push_back(Seconds(create_in_window));
    create_ratios.push_back(create_times.back() / make_times.back());
  }

  std::printf("\nSeconds, median (min-max) of %d alternating rounds:\n", rounds);
  for (const auto& [what, times] :
       {std::pair<const char*, std::vector<double>&>{"sfvverify release.sfv", verify_times},
        {"check-release run, click to end", window_times},
        {"sfvmake on 10,000 x 512 bytes", make_times},
        {"create run, click to end", create_times}}) {
    const Spread s = SpreadOf(times);
    std::printf("  %-36s %7.3f (%.3f-%.3f)\n", what, s.median, s.min, s.max);
  }
  std::printf("\nRatios within each round, median (min-max):\n");
  // Window time over tool time, so lower is better: 1.05 means the window takes five percent
  // longer.
  PrintRatio("check-release run / sfvverify (warm 1 GiB)", check_ratios, "<= 1.05");
  PrintRatio("create run / sfvmake (10,000 x 512 bytes)", create_ratios, "<= 3");
  std::printf("Load after:  %s\n", FirstLineOf("/proc/loadavg", nullptr).c_str());

  // With an error code passed in, a failed cleanup neither throws nor changes the exit code.
  std::error_code ignored;
  fs::remove_all(work, ignored);
  // Missing a speed target does not lead here; only wrong results, failed tools and error boxes
  // do.
  if (!ok || dialogs.CountOf(zelvo::desk::testing::ShownBox::Error) != 0) {
    std::printf(
        "UNEXPECTED RESULT: a check was not all good, a run failed or an error box came up\n");
    return 1;
  }
  return 0;
}
