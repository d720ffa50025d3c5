// How long the viewer takes to show texts of growing size, and how quickly it
// answers a key stroke and a scroll afterwards: the figures behind the viewer's
// capacity (kMemoCapacityBytes). The load is one freeze of the window; editing
// and scrolling stay quick at every size.
//
// Usage: viewer_load_bench (QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>

#include "window/fonts.h"
#include "window/sfv_viewer.h"
#include "window/viewer_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zelvo::desk::RegisterFontSubstitutes();
  // SFV-like lines: a name, a blank and eight hexadecimal digits.
  const QByteArray line = QByteArray(60, 'n') + " 0123ABCD\r\n";
  std::printf("capacity: %lld bytes\n", static_cast<long long>(zelvo::desk::kMemoCapacityBytes));
  for (const int kib : {256, 1024, 4096, 16384}) {
    QByteArray bytes;
    while (bytes.size() < kib * 1024) bytes += line;
    zelvo::desk::TForm2 viewer;
    viewer.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    viewer.ShowFile(QStringLiteral("bench.sfv"), zelvo::desk::ViewerText(bytes));
    QApplication::processEvents();
    const qint64 load_ms = timer.restart();
    viewer.Memo1->verticalScrollBar()->setValue(viewer.Memo1->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const qint64 scroll_ms = timer.restart();
    viewer.Memo1->insertPlainText(QStringLiteral("x"));
    QApplication::processEvents();
    const qint64 type_ms = timer.elapsed();
    std::printf("%6d KiB: show %5lld ms, scroll to end %3lld ms, key stroke %3lld ms\n", kib,
                static_cast<long long>(load_ms), static_cast<long long>(scroll_ms),
                static_cast<long long>(type_ms));
  }
  return 0;
}
