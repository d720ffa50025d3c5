#include "console.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "signal_cleanup.h"
#include "zelvo/file_search.h"
#include "zelvo/sfv_lines.h"
#include "zelvo/version.h"

namespace zelvo::console {
namespace {

constexpr std::string_view kTitlePrefix = "Zelvo " ZELVO_VERSION " command line utilities - ";

using Clock = std::chrono::steady_clock;
// Output to a pipe or file goes out in blocks of this size at most, and no
// later than kOutputDelay after it was printed.
constexpr std::size_t kOutputBlock = std::size_t{64} << 10;
constexpr Clock::duration kOutputDelay = std::chrono::milliseconds(50);

// What is printed but not yet written. A fixed buffer, so that a fatal signal
// can still write it (see WriteOnSignal).
char g_pending[kOutputBlock];
std::atomic<std::size_t> g_pending_length{0};

// Standard output of the whole process: one per program, shared by the run's
// thread, the threads that read files and the thread that writes late lines.
class Output {
 public:
  static Output& Get() {
    static Output output;
    return output;
  }
  ~Output() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
  }

  // Adds `text`; with `line_done` at the end of a line (or of a begun one the
  // user waits on), which a terminal gets at once. Throws OutputError.
  void Put(std::string_view text, bool line_done) {
    std::unique_lock lock(mutex_);
    ThrowIfFailed();
    if (g_pending_length + text.size() > kOutputBlock) WritePending();
    bool started_block = false;
    if (text.size() > kOutputBlock) {
      WriteAll(text.data(), text.size());
    } else {
      if (g_pending_length == 0) {
        due_ = Clock::now() + kOutputDelay;
        started_block = true;
      }
      std::memcpy(g_pending + g_pending_length, text.data(), text.size());
      g_pending_length += text.size();
    }
    if (line_done && (terminal_ || !StartWriter())) WritePending();
    ThrowIfFailed();
    lock.unlock();
    // The writer sleeps until a block begins, then until the block is due:
    // waking it for every line would cost two futex calls a line.
    if (started_block && !terminal_) wake_.notify_all();
  }

  // Writes everything pending. Throws OutputError.
  void Flush() {
    const std::lock_guard lock(mutex_);
    WritePending();
    ThrowIfFailed();
  }

  // The same from any thread; an error waits for the run's next output.
  void FlushQuietly() noexcept {
    const std::lock_guard lock(mutex_);
    WritePending();
  }

 private:
  Output() : terminal_(::isatty(STDOUT_FILENO) == 1) {
    WriteOnSignal(g_pending, &g_pending_length);
  }

  void ThrowIfFailed() const {
    if (error_ != 0) throw OutputError(error_);
  }

  // The thread that writes lines no later output pushes out; false when it
  // cannot run (each line is then written at once).
  bool StartWriter() {
    if (writer_.joinable()) return true;
    if (writer_failed_) return false;
    try {
      writer_ = std::thread([this] { WriteLate(); });
    } catch (const std::system_error&) {
      writer_failed_ = true;
      return false;
    }
    return true;
  }

  void WriteLate() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (g_pending_length == 0 || error_ != 0) {
        wake_.wait(lock);
      } else if (Clock::now() < due_) {
        wake_.wait_until(lock, due_);
      } else {
        WritePending();
      }
    }
  }

  // With the lock held.
  void WritePending() {
    const std::size_t length = g_pending_length;
    if (length == 0) return;
    WriteAll(g_pending, length);
    g_pending_length = 0;
  }

  void WriteAll(const char* data, std::size_t size) {
    if (error_ != 0) return;  // nothing more after a failed write
    while (size > 0) {
      const ssize_t written = ::write(STDOUT_FILENO, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const bool terminal_;
  int error_ = 0;  // errno of the first failed write
  Clock::time_point due_;
  std::thread writer_;
  bool writer_failed_ = false;
  bool stopping_ = false;
};

}  // namespace

OutputError::OutputError(int error_number)
    : std::runtime_error(DescribeFileError(error_number, "standard output")),
      error_number_(error_number) {}

void FlushOutput() noexcept {
  Output::Get().FlushQuietly();
}

Console::Console() {
  Output::Get();
}

Console::~Console() {
  Output::Get().FlushQuietly();
}

void Console::Line(std::string_view text) {
  // Two pieces rather than one new string: a line must go out also when
  // memory has run out.
  line_open_ = false;
  Output::Get().Put(text, false);
  Output::Get().Put("\n", true);
}

void Console::Begin(std::string_view text) {
  line_open_ = true;
  Output::Get().Put(text, true);
}

void Console::End(std::string_view text) {
  Line(text);
}

void Console::Report(const FileError& error) {
  Stopped(Printable(error.what()));
}

void Console::Stopped(std::string_view text) {
  if (line_open_) Output::Get().Put("\n", false);
  Line(text);
}

void Console::Flush() {
  Output::Get().Flush();
}

namespace {

// Returns the exit status when the opening already ended the run.
std::optional<int> Start(Console& out, const ToolTexts& texts, std::string_view program_path,
                         const std::vector<std::string>& args, const StartSettings& settings) {
  const std::string title = std::string(kTitlePrefix) + std::string(texts.title);
  const std::string_view only =
      args.size() == 1 && !settings.names_only ? std::string_view(args[0]) : std::string_view();
  if (only == "--version") {
    out.Line(title);
    return 0;
  }
  const bool help = only == "--help";
  const bool refused = !settings.refusal.empty();
  const bool usage = help || refused || static_cast<int>(args.size()) < texts.min_arguments;
  if (usage || settings.show_title) {
    out.Line(title);
    out.Line("");
  }
  if (!usage) return std::nullopt;
  if (refused) out.Line(settings.refusal);
  const std::string program = SplitPath(program_path).name;
  if (help && !texts.help_arguments.empty()) {
    // "Usage: prog A" and further forms "       prog B" under it.
    std::string_view lines = texts.help_arguments;
    std::string lead = "Usage: ";
    while (!lines.empty()) {
      const std::size_t end = std::min(lines.find('\n'), lines.size());
      out.Line(lead + program + std::string(lines.substr(0, end)));
      lines.remove_prefix(std::min(end + 1, lines.size()));
      lead.assign(lead.size(), ' ');
    }
  } else {
    out.Line("Usage: " + program + std::string(texts.arguments));
  }
  out.Line(texts.explanation);
  if (help && !texts.options.empty()) out.Line(texts.options);
  return help ? 0 : 1;
}

}  // namespace

int RunTool(const ToolTexts& texts, std::string_view program_path, std::vector<std::string> args,
            const StartSettings& settings, const ToolMain& tool) {
  const std::string program = SplitPath(program_path).name;
  try {
    Console out;
    int status = 1;
    if (const std::optional<int> done = Start(out, texts, program_path, args, settings)) {
      status = *done;
    } else {
      try {
        status = tool(out, args);
      } catch (const FileError& error) {
        out.Report(error);
      } catch (const std::bad_alloc&) {
        // Whatever the run held is freed by now; the line needs little.
        out.Stopped(kOutOfMemory);
      }
    }
    out.Flush();
    return status;
  } catch (const OutputError& error) {
    // Nothing more can go to standard output.
    const std::string line = program + ": " + error.what() + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return 1;
  }
}

}  // namespace zelvo::console
