// The memory the status panes hold for a long run: a check of N entries whose
// files are all missing writes N result lines to its log pane (each replacing
// its "Processing" line) and N lines to the pane of bad and missing files, in
// bursts between event turns as the modes do. Prints the growth of the
// process's peak memory, per entry and per pane line, for 100,000 and
// 1,000,000 entries (each in a process of its own, so the peak is that run's).
//
// Usage: status_pane_memory_bench [entries...]   (QT_QPA_PLATFORM=offscreen works)

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_common.h"
#include "window/status_pane.h"
#include "window/status_writer.h"

namespace {

using zelvo::bench::PeakKib;

// One run in this process: prints "<entries> <peak growth in KiB>".
int RunOnce(long entries) {
  QWidget window;
  window.resize(689, 435);
  zelvo::desk::StatusPane* pane = zelvo::desk::MakeStatusPane(&window, 184, 104, 497, 145);
  zelvo::desk::StatusPane* listed_pane = zelvo::desk::MakeStatusPane(&window, 184, 264, 497, 113);
  window.show();
  QApplication::processEvents();
  const long before = PeakKib();
  {
    zelvo::desk::StatusPaneWriter log(pane);
    zelvo::desk::StatusPaneWriter listed(listed_pane);
    for (long i = 0; i < entries; ++i) {
      const QString name = QStringLiteral("cd1.%1.r00").arg(i, 7, 10, QLatin1Char('0'));
      log.Add(QStringLiteral("Processing %1...").arg(name));
      log.ReplaceLast(name +
                      QStringLiteral(" ... local CRC32 = 00000000 ... not found ->   MiSSiNG"));
      listed.Add(QStringLiteral("MISSING: ") + name);
      if (i % 1000 == 999) {
        log.Flush();
        listed.Flush();
        QApplication::processEvents();
      }
    }
  }
  QApplication::processEvents();
  std::printf("%ld %ld\n", entries, PeakKib() - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--run") {
    QApplication app(argc, argv);
    return RunOnce(std::atol(argv[2]));
  }
  QCoreApplication app(argc, argv);
  QStringList sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLocal8Bit(argv[i]);
  if (sizes.isEmpty()) sizes = {QStringLiteral("100000"), QStringLiteral("1000000")};
  std::printf("status panes, every listed file missing (a line in each pane):\n");
  for (const QString& size : sizes) {
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), size});
    if (!run.waitForFinished(-1) || run.exitCode() != 0) {
      std::printf("%s entries: the run failed\n", qPrintable(size));
      continue;
    }
    long entries = 0;
    long kib = 0;
    if (std::sscanf(run.readAllStandardOutput().constData(), "%ld %ld", &entries, &kib) != 2) {
      std::printf("%s entries: no figures\n", qPrintable(size));
      continue;
    }
    const double bytes_per_entry = static_cast<double>(kib) * 1024.0 / static_cast<double>(entries);
    std::printf(
        "  %8ld entries: peak memory grew by %7.1f MiB, %5.0f bytes an entry, %5.0f a pane line\n",
        entries, static_cast<double>(kib) / 1024.0, bytes_per_entry, bytes_per_entry / 2);
  }
  return 0;
}
