// A one-line percentage and rate for a big file being read, drawn on a
// terminal after whatever the line already holds and erased again. It stays
// within the terminal's width, so the backspaces that erase it never have to
// cross a wrapped line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zelvo/read_progress.h"

namespace zelvo {

// At most ten drawings a second (ReadProgress::kInterval).
class ProgressLine : public ReadProgress {
 public:
  // Files up to this size are read too fast to need a progress line.
  static constexpr std::uint64_t kMinSize = std::uint64_t{64} << 20;

  // `write` puts text on the terminal; `drawn`, if set, is told after each
  // change what would erase the line now ("" once it is erased); `columns`, if
  // set, gives the terminal's width now (0 when it is not known: no limit);
  // `shares_line` tells whether output's text stands before the line.
  explicit ProgressLine(std::function<void(std::string_view)> write,
                        std::function<void(std::string_view)> drawn = {},
                        std::function<int()> columns = {}, bool shares_line = true);
  // A line on standard error when it is a terminal, erased also when a fatal
  // signal ends the program; none otherwise. Its width is read from the
  // terminal at each drawing, so a resized window is followed.
  static std::unique_ptr<ProgressLine> ForTerminal();
  // True when standard output goes to the terminal the line is drawn on, so
  // that the line stands after the text output has put there.
  bool SharesLineWithOutput() const { return shares_line_; }

  // Says what stands before the progress of the next file: `text` is what
  // output has put on the terminal's current line when SharesLineWithOutput(),
  // else the file's name, drawn by the line itself before its figures. The
  // text is shown as it is: control bytes must already be made printable.
  void SetLead(std::string_view text);

  // `percent` of a file of `size` bytes has been read in `elapsed`. Draws
  // only for files over kMinSize, not before kInterval of reading and not
  // sooner than kInterval after the last drawing.
  void Show(std::uint64_t size, int percent, Clock::duration elapsed,
            Clock::time_point now) override;
  // Removes what is drawn; the cursor stays where the line was begun.
  void Erase() override;

 private:
  std::string EraseText() const;
  std::string BackToStart(std::size_t columns) const;
  // How many columns the drawing may take now; -1 when there is no limit.
  int Room() const;

  std::function<void(std::string_view)> write_;
  std::function<void(std::string_view)> drawn_;
  std::function<int()> columns_;
  bool shares_line_ = true;
  std::string lead_;
  std::size_t drawn_length_ = 0;  // columns, at most
  Clock::time_point last_drawn_;
};

}  // namespace zelvo
