#include "progress_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "console.h"
#include "signal_cleanup.h"

namespace zelvo {

namespace {

// The columns `text` takes at most: one for an ASCII byte, two for each other
// character (wide characters take two; counting more than a character takes
// only leaves the progress out sooner, never lets it wrap).
std::size_t MostColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++columns;
    } else if ((byte & 0xC0) != 0x80) {
      columns += 2;  // the first byte of a character
    }
  }
  return columns;
}

// The longest start of `text` that takes at most `columns` by MostColumns,
// cut between characters.
std::string_view FittingStart(std::string_view text, std::size_t columns) {
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    const std::size_t width = static_cast<unsigned char>(text[end]) < 0x80 ? 1 : 2;
    if (used + width > columns) break;
    used += width;
    end = next;
  }
  return text.substr(0, end);
}

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

ProgressLine::ProgressLine(std::function<void(std::string_view)> write,
                           std::function<void(std::string_view)> drawn,
                           std::function<int()> columns, bool shares_line)
    : write_(std::move(write)),
      drawn_(std::move(drawn)),
      columns_(std::move(columns)),
      shares_line_(shares_line) {}

std::unique_ptr<ProgressLine> ProgressLine::ForTerminal() {
  if (::isatty(STDERR_FILENO) != 1) return nullptr;
  return std::make_unique<ProgressLine>(
      [](std::string_view text) {
        console::FlushOutput();  // the lines before it come first
        // Standard error is unbuffered: the text reaches the terminal at once.
        std::fwrite(text.data(), 1, text.size(), stderr);
      },
      console::EraseOnSignal,
      [] {
        // Asked at each drawing (at most ten a second), so a window resized
        // meanwhile (SIGWINCH) is followed without a handler of its own.
        winsize size{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
        return static_cast<int>(size.ws_col);
      },
      SameTerminal(STDOUT_FILENO, STDERR_FILENO));
}

void ProgressLine::SetLead(std::string_view text) {
  lead_.assign(text);
}

int ProgressLine::Room() const {
  const int columns = columns_ ? columns_() : 0;
  if (columns <= 0) return -1;
  // The last column is never written: a character there leaves the cursor
  // waiting to wrap, and a backspace would not come back over it.
  const std::size_t usable = static_cast<std::size_t>(columns) - 1;
  if (!shares_line_) return static_cast<int>(usable);
  const std::size_t lead = MostColumns(lead_);
  return lead >= usable ? 0 : static_cast<int>(usable - lead);
}

void ProgressLine::Show(std::uint64_t size, int percent, Clock::duration elapsed,
                        Clock::time_point now) {
  if (size <= kMinSize || elapsed < kInterval) return;
  if (drawn_length_ > 0 && now - last_drawn_ < kInterval) return;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double megabytes = static_cast<double>(size) / 1e6 * std::clamp(percent, 0, 100) / 100.0;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%3d%% %8.1f MB/s",
                                   std::clamp(percent, 0, 100), megabytes / seconds);
  const std::string figures(text, static_cast<std::size_t>(std::max(length, 0)));
  std::string line;
  if (!shares_line_ && !lead_.empty()) {
    // On a line of its own the progress names its file, cut to what fits.
    const int room = Room();
    const std::size_t for_name =
        room < 0 ? lead_.size() : std::max(room - static_cast<int>(figures.size()) - 2, 0);
    const std::string_view name = FittingStart(lead_, for_name);
    if (!name.empty()) line.append(name).append("  ");
  }
  line += figures;
  const int room = Room();
  if (room >= 0 && MostColumns(line) > static_cast<std::size_t>(room)) {
    // Where the text before it leaves no room, the progress is left out.
    Erase();
    return;
  }
  // Pad over a longer earlier drawing, then step back to where the line began.
  const std::size_t columns = MostColumns(line);
  if (columns < drawn_length_) line.append(drawn_length_ - columns, ' ');
  const std::size_t length_drawn = std::max(columns, drawn_length_);
  line += BackToStart(length_drawn);
  write_(line);
  drawn_length_ = length_drawn;
  last_drawn_ = now;
  if (drawn_) drawn_(EraseText());
}

void ProgressLine::Erase() {
  if (drawn_length_ == 0) return;
  if (drawn_) drawn_("");
  write_(EraseText());
  drawn_length_ = 0;
}

std::string ProgressLine::BackToStart(std::size_t columns) const {
  // After text of its own the line starts at the beginning of the terminal's
  // line; a name's characters may take fewer columns than counted, so a
  // carriage return finds the start where backspaces could not.
  if (!shares_line_) return "\r";
  return std::string(columns, '\b');
}

std::string ProgressLine::EraseText() const {
  return std::string(drawn_length_, ' ') + BackToStart(drawn_length_);
}

}  // namespace zelvo
