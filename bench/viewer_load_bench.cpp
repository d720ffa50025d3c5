// How the viewer copes with the files it accepts (up to kMemoCapacityBytes):
// for each shape, the time until the text is shown and the time each of these
// takes to answer: scrolling a page, Page Down, Ctrl+End, Ctrl+A, and a
// character typed in the middle of the longest line; and the memory the shown
// text holds. The goal is under 1 s to show and under 100 ms to answer.
//
// For comparison, a plain word-wrapped pane that keeps each line in one
// paragraph (how the viewer showed long lines before) runs on smaller files
// without line ends: its time grows with the square of the line's length.
//
// Usage: viewer_load_bench [--no-plain]   (QT_QPA_PLATFORM=offscreen works)
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "window/fonts.h"
#include "window/sfv_viewer.h"
#include "window/viewer_text.h"

namespace {

using zelvo::desk::kMemoCapacityBytes;
using zelvo::desk::TForm2;

// Resident memory now, in MiB (freed memory given back first).
double ResidentMib() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

struct Figures {
  qint64 show_ms = 0;
  qint64 scroll_ms = 0;
  qint64 page_down_ms = 0;
  qint64 end_ms = 0;
  qint64 select_all_ms = 0;
  qint64 type_ms = 0;
  double held_mib = 0;
};

// Runs `step`, then handles the events it caused (repaints included).
template <typename Step>
qint64 Timed(Step step) {
  QElapsedTimer timer;
  timer.start();
  step();
  QApplication::processEvents();
  return timer.elapsed();
}

// Puts the caret in the middle of the paragraph in the middle of the document
// (a piece of the longest line for the shapes without line ends).
void CaretToMiddle(QPlainTextEdit& memo) {
  const QTextBlock block = memo.document()->findBlockByNumber(memo.document()->blockCount() / 2);
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(block.position() + block.length() / 2);
  memo.setTextCursor(cursor);
}

// The viewer itself: its memo lays long lines out in pieces.
Figures Viewer(const QByteArray& bytes) {
  Figures f;
  const double before = ResidentMib();
  TForm2 viewer;
  viewer.show();
  QApplication::processEvents();
  QPlainTextEdit& memo = *viewer.Memo1;
  f.show_ms =
      Timed([&] { viewer.ShowFile(QStringLiteral("bench.sfv"), zelvo::desk::ViewerText(bytes)); });
  f.held_mib = ResidentMib() - before;
  f.scroll_ms = Timed([&] {
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->value() +
                                       memo.verticalScrollBar()->pageStep());
  });
  f.page_down_ms = Timed([&] { QTest::keyClick(&memo, Qt::Key_PageDown); });
  f.end_ms = Timed([&] { QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier); });
  f.select_all_ms = Timed([&] { QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); });
  CaretToMiddle(memo);
  QApplication::processEvents();
  f.type_ms = Timed([&] { QTest::keyClick(&memo, Qt::Key_Y); });
  return f;
}

// A plain pane set up as the memo, with each line in one paragraph.
Figures Plain(const QByteArray& bytes) {
  Figures f;
  const double before = ResidentMib();
  TForm2 viewer;
  viewer.show();
  QApplication::processEvents();
  auto* memo = new QPlainTextEdit(&viewer);
  memo->setGeometry(viewer.Memo1->geometry());
  memo->setFont(viewer.Memo1->font());
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->show();
  QApplication::processEvents();
  f.show_ms = Timed([&] { memo->setPlainText(zelvo::desk::ViewerText(bytes)); });
  f.held_mib = ResidentMib() - before;
  CaretToMiddle(*memo);
  QApplication::processEvents();
  f.type_ms = Timed([&] { QTest::keyClick(memo, Qt::Key_Y); });
  return f;
}

void Print(const char* shape, const Figures& f, bool plain) {
  if (plain) {
    std::printf("  %-34s show %6lld ms, type %6lld ms, holds %6.1f MiB\n", shape,
                static_cast<long long>(f.show_ms), static_cast<long long>(f.type_ms), f.held_mib);
    return;
  }
  std::printf(
      "  %-34s show %4lld ms, scroll %3lld ms, Page Down %3lld ms, Ctrl+End %3lld ms, "
      "Ctrl+A %3lld ms, type %3lld ms, holds %6.1f MiB\n",
      shape, static_cast<long long>(f.show_ms), static_cast<long long>(f.scroll_ms),
      static_cast<long long>(f.page_down_ms), static_cast<long long>(f.end_ms),
      static_cast<long long>(f.select_all_ms), static_cast<long long>(f.type_ms), f.held_mib);
}

QByteArray SfvLines(qsizetype size) {
  const QByteArray line = QByteArray(60, 'n') + " 0123ABCD\r\n";
  QByteArray bytes;
  while (bytes.size() + line.size() <= size) bytes += line;
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool with_plain = !(argc > 1 && std::strcmp(argv[1], "--no-plain") == 0);
  QApplication app(argc, argv);
  zelvo::desk::RegisterFontSubstitutes();
  const qsizetype capacity = kMemoCapacityBytes;
  std::printf("viewer, capacity %lld bytes:\n", static_cast<long long>(capacity));
  Print("1 MiB without line ends", Viewer(QByteArray(capacity, 'x')), false);
  Print("1 MiB of zero bytes", Viewer(QByteArray(capacity, '\0')), false);
  Print("512 KiB without line ends", Viewer(QByteArray(capacity / 2, 'x')), false);
  Print("1 MiB of bare LF bytes", Viewer(QByteArray(capacity, '\n')), false);
  Print("1 MiB of CR LF pairs", Viewer(QByteArray(capacity / 2, '\r').replace("\r", "\r\n")),
        false);
  Print("1 MiB of SFV lines", Viewer(SfvLines(capacity)), false);
  if (!with_plain) return 0;
  std::printf("one paragraph per line (before), without line ends:\n");
  for (const qsizetype kib : {32, 64, 128}) {
    const std::string shape = std::to_string(kib) + " KiB without line ends";
    Print(shape.c_str(), Plain(QByteArray(kib * 1024, 'x')), true);
  }
  Print("1 MiB of bare LF bytes", Plain(QByteArray(capacity, '\n')), true);
  return 0;
}
