// The check-release mode of sfvdesk (offscreen, with its real CRC hooks,
// throttled pump and status panes) next to sfvverify on the same files, timed
// in alternating rounds of one run and printed as ratios: a warm 1 GiB release
// of 16 x 64 MiB, where reading and the CRC dominate, and 10,000 files of 512
// bytes, where the cost per file (panes, pumps, lookups) dominates. The data
// lives in a temporary folder that is removed at the end.
//
// Usage: check_release_bench [rounds, default 5] [sfvverify, default the built one]
//                            [large|small, default both]
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "platform/web_opener.h"
#include "window/dialog_service.h"
#include "window/mainform.h"
#include "window/message_pump.h"
#include "window/status_pane.h"
#include "zelvo/crc32.h"
#include "zelvo/sfv_lines.h"

extern char** environ;

namespace {

using zelvo::bench::RunQuietly;
using zelvo::bench::Seconds;
using zelvo::bench::SpreadOf;

// No box may come up during a timed run; any that does is counted.
class CountingDialogs : public zelvo::desk::DialogService {
 public:
  int shown = 0;
  void ShowInfoBox(const QString&, const QString&, zelvo::desk::BoxOwner) override { ++shown; }
  bool AskYesNo(const QString&, const QString&) override { return ++shown, false; }
  void ShowErrorBox(const QString& text) override {
    ++shown;
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
  }
  std::optional<QString> RunFileDialog(const zelvo::desk::FileDialogSettings&) override {
    return std::nullopt;
  }
};

class NoWeb : public zelvo::desk::WebOpener {
 public:
  void Open(const QUrl&) override {}
};

struct Release {
  std::string label;
  std::string sfv;  // absolute path
  int files = 0;
};

// Writes `count` files of `size` random bytes into `folder` and an SFV of them.
Release MakeRelease(const std::string& label, const std::filesystem::path& folder, int count,
                    std::size_t size) {
  std::filesystem::create_directories(folder);
  std::mt19937_64 rng(count);
  std::vector<char> bytes(size);
  std::ofstream sfv(folder / "release.sfv", std::ios::binary);
  for (int i = 0; i < count; ++i) {
    for (std::size_t j = 0; j + 8 <= bytes.size(); j += 8) {
      const std::uint64_t v = rng();
      std::copy_n(reinterpret_cast<const char*>(&v), 8, bytes.begin() + j);
    }
    char name[32];
    std::snprintf(name, sizeof name, "release.%05d", i);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    sfv << zelvo::EntryLine(name, zelvo::FileCrc32(path.string())) << "\r\n";
  }
  return {label, (folder / "release.sfv").string(), count};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string verify = argc > 2 ? argv[2] : "";
#ifdef SFVVERIFY_PATH
  if (verify.empty()) verify = SFVVERIFY_PATH;
#endif
  if (verify.empty() || access(verify.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no sfvverify at '%s'\n", verify.c_str());
    return 2;
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  std::string folder_template = (std::filesystem::temp_directory_path() / "zelvo-check-XXXXXX");
  if (mkdtemp(folder_template.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder_template;
  std::printf("Making the releases in %s ...\n", work.c_str());
  std::fflush(stdout);
  const std::string only = argc > 3 ? argv[3] : "";
  std::vector<Release> releases;
  if (only != "small")
    releases.push_back(MakeRelease("1 GiB, 16 x 64 MiB", work / "large", 16, 64u << 20));
  if (only != "large")
    releases.push_back(MakeRelease("10,000 x 512 bytes", work / "small", 10000, 512));

  CountingDialogs dialogs;
  NoWeb web;
  zelvo::desk::MessagePump pump;  // the program's own: at most once per 10 ms
  const zelvo::desk::Desk desk = zelvo::desk::BuildDesk({dialogs, web, pump});
  desk.window->show();
  zelvo::desk::CheckReleaseMode* mode = desk.check_release;

  bool all_good = true;
  std::printf("\nCheck-release mode next to sfvverify, median of %d alternating rounds:\n", rounds);
  std::printf("  %-20s %12s %12s %10s\n", "release", "sfvverify s", "window s", "ratio");
  for (const Release& release : releases) {
    const QByteArray sfv = QByteArray::fromStdString(release.sfv);
    const QString summary = QStringLiteral(
                                "[ %1 files processed ] - [ %1 good ] - [ 0 bad ] - "
                                "[ 0 missing ]")
                                .arg(release.files);
    auto check_in_window = [&] {
      mode->StartCheck(sfv);
      const QStringList log = zelvo::desk::StatusLines(mode->Status2);
      all_good = all_good && log.size() >= 3 && log.at(log.size() - 3) == summary;
    };
    auto check_with_verify = [&] { all_good = RunQuietly({verify, release.sfv}) && all_good; };
    check_with_verify();  // warms the page cache and the program's first run
    check_in_window();
    std::vector<double> verify_times, window_times;
    for (int round = 0; round < rounds; ++round) {
      verify_times.push_back(Seconds(check_with_verify));
      window_times.push_back(Seconds(check_in_window));
    }
    const double v = SpreadOf(verify_times).median;
    const double w = SpreadOf(window_times).median;
    if (release.files == 16) {
      std::printf("  %-20s %12.3f %12.3f %10.3f  window speed / sfvverify speed (target >= 0.95)\n",
                  release.label.c_str(), v, w, v / w);
    } else {
      std::printf("  %-20s %12.3f %12.3f %10.2fx window time / sfvverify time (target <= 3)\n",
                  release.label.c_str(), v, w, w / v);
    }
    std::fflush(stdout);
  }

  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  if (!all_good || dialogs.shown != 0) {
    std::printf("A CHECK DID NOT FIND EVERY FILE GOOD (%d boxes shown)\n", dialogs.shown);
    return 1;
  }
  return 0;
}
