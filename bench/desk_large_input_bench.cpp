// The create mode on large inputs, printed in one run:
//  - "Add whole directory" on folders of 2,000 and 20,000 files: the time per
//    file for both (equal when the work is linear) and the longest time the
//    window went without handling events;
//  - (first, so the peak memory is this run's) a banner without line ends (64 and 256 MiB by
//  default): the time, the
//    growth of the process's peak memory, and the longest time without
//    handling events.
// A 0 ms timer stands for the window: every time events are handled it ticks,
// so the longest gap between ticks is the longest freeze.
//
// Usage: desk_large_input_bench [files...] [--banner MiB...] (folder: $TMPDIR or /tmp)
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/desk_builder.h"
#include "bench_common.h"
#include "modes/create_mode.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/file_browser.h"
#include "window/mainform.h"
#include "window/message_pump.h"

namespace {

using zelvo::bench::PeakKib;

using Clock = std::chrono::steady_clock;
using zelvo::desk::CreateMode;

class NoWeb : public zelvo::desk::WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// Wall-clock figures include the time other processes had the CPU; the CPU
// figures are this thread's own work, so both are printed.
struct Measured {
  double seconds = 0;
  double cpu_seconds = 0;
  double longest_freeze_ms = 0;
  double longest_cpu_freeze_ms = 0;
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `work` while a 0 ms timer marks every turn of event handling.
Measured WithFreezeMeter(const std::function<void()>& work) {
  Clock::time_point last = Clock::now();
  double last_cpu = ThreadCpuSeconds();
  Measured m;
  auto mark = [&] {
    const Clock::time_point now = Clock::now();
    const double cpu = ThreadCpuSeconds();
    m.longest_freeze_ms = std::max(m.longest_freeze_ms,
                                   std::chrono::duration<double, std::milli>(now - last).count());
    m.longest_cpu_freeze_ms = std::max(m.longest_cpu_freeze_ms, (cpu - last_cpu) * 1e3);
    last = now;
    last_cpu = cpu;
  };
  QTimer meter;
  meter.setInterval(0);
  QObject::connect(&meter, &QTimer::timeout, mark);
  meter.start();
  const Clock::time_point start = Clock::now();
  const double start_cpu = ThreadCpuSeconds();
  last = start;
  last_cpu = start_cpu;
  work();
  mark();
  meter.stop();
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.cpu_seconds = ThreadCpuSeconds() - start_cpu;
  return m;
}

void Print(const char* what, const Measured& m) {
  std::printf("%s %7.3f s (CPU %6.3f s), longest freeze %6.1f ms (CPU %5.1f ms)", what, m.seconds,
              m.cpu_seconds, m.longest_freeze_ms, m.longest_cpu_freeze_ms);
}

bool MakeFiles(const QString& folder, int count) {
  QDir().mkpath(folder);
  for (int i = 0; i < count; ++i) {
    QFile file(folder + QString::asprintf("/f%05d.r00", i));
    if (!file.open(QIODevice::WriteOnly)) return false;
  }
  return true;
}

bool MakeBanner(const QString& path, long mib) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray block(1 << 20, 'x');
  for (long i = 0; i < mib; ++i) {
    if (file.write(block) != block.size()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<int> file_counts;
  std::vector<long> banner_mibs;
  bool banners = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--banner") == 0) {
      banners = true;
    } else if (banners) {
      banner_mibs.push_back(std::strtol(argv[i], nullptr, 10));
    } else {
      file_counts.push_back(std::atoi(argv[i]));
    }
  }
  if (file_counts.empty() && !banners) file_counts = {2000, 20000};
  if (banner_mibs.empty() && (banners || argc == 1)) banner_mibs = {64, 256};

  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  QTemporaryDir dir(QString::fromLocal8Bit(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                    QStringLiteral("/zelvo-large-input-XXXXXX"));
  if (!dir.isValid()) return 1;

  zelvo::desk::testing::ScriptedDialogs dialogs;
  NoWeb web;
  zelvo::desk::MessagePump pump;  // the program's own: at most once per 10 ms
  const zelvo::desk::Desk desk = zelvo::desk::BuildDesk({dialogs, web, pump});
  desk.window->show();
  desk.window->cmdLabel1Click();
  CreateMode* mode = desk.create;

  bool ok = true;
  if (!banner_mibs.empty()) {
    std::printf("Banner without line ends, one 9-byte file listed\n");
    QFile::remove(dir.filePath(QStringLiteral("one.r00")));
    QFile one(dir.filePath(QStringLiteral("one.r00")));
    if (!one.open(QIODevice::WriteOnly) || one.write("123456789") != 9) return 1;
    one.close();
    mode->browser().OpenFolder(dir.path());
    mode->browser().SelectFile(0);
    mode->FileListBox1DblClick();
    mode->AddFS_Chk->setChecked(false);
  }
  for (long mib : banner_mibs) {
    const QString banner = dir.filePath(QStringLiteral("banner.nfo"));
    if (!MakeBanner(banner, mib)) return 1;
    mode->BannerName->setText(banner);
    mode->SFVname1->setText(dir.filePath(QStringLiteral("out.sfv")));
    const long peak_before = PeakKib();
    const Measured copy = WithFreezeMeter([&] { mode->CreateSFVnowClick(); });
    const long grown = PeakKib() - peak_before;
    const qint64 written = QFileInfo(dir.filePath(QStringLiteral("out.sfv"))).size();
    ok = ok && written > mib * (1 << 20) &&
         dialogs.CountOf(zelvo::desk::testing::ShownBox::Error) == 0;
    std::printf("  %5ld MiB:", mib);
    Print("", copy);
    std::printf(", peak memory grew by %.1f MiB\n", static_cast<double>(grown) / 1024.0);
    QFile::remove(banner);
    QFile::remove(dir.filePath(QStringLiteral("out.sfv")));
  }
  double first_per_file = 0;
  std::printf("\"Add whole directory\" (files with no question to ask)\n");
  for (int count : file_counts) {
    const QString folder = dir.filePath(QStringLiteral("files-%1").arg(count));
    if (!MakeFiles(folder, count)) return 1;
    const Measured open = WithFreezeMeter([&] { mode->browser().OpenFolder(folder); });
    mode->ClearList1Click();
    const Measured add = WithFreezeMeter([&] { mode->AddAll1Click(); });
    ok = ok && mode->ListBox1->count() == count;
    const double per_file = add.cpu_seconds / count * 1e6;
    if (first_per_file == 0) first_per_file = per_file;
    std::printf("  %6d files:\n", count);
    Print("    open folder:", open);
    std::printf("\n");
    Print("    add:        ", add);
    std::printf("\n    CPU per file %.1f us, %.2f x that of the first size\n", per_file,
                per_file / first_per_file);
    mode->ClearList1Click();
  }

  if (!ok) std::printf("UNEXPECTED RESULT (list size, SFV size or an error box)\n");
  return ok ? 0 : 1;
}
