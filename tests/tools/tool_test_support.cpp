#include "tool_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>

namespace zelvo::testing {

void MakeFile(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

std::string MaskTimes(const std::string& output) {
  static const std::regex times(R"(in \d+\.\d\d seconds \(\d+\.\d MB/s\))");
  return std::regex_replace(output, times, "in S seconds (R MB/s)");
}

RunResult VerifyAlsoOnFourThreads(const std::string& folder, const std::vector<std::string>& args) {
  RunResult result = RunProgram(kSfvVerify, args, {folder});
  EXPECT_FALSE(result.hung);
  EXPECT_EQ(result.errors, "");
  result.output = MaskTimes(result.output);
  std::vector<std::string> four{"-j", "4"};
  four.insert(four.end(), args.begin(), args.end());
  const RunResult again = RunProgram(kSfvVerify, four, {folder});
  EXPECT_EQ(again.status, result.status);
  EXPECT_EQ(MaskTimes(again.output), result.output);
  return result;
}

std::vector<std::string> EntryLines(const std::string& sfv) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < sfv.size()) {
    std::size_t end = sfv.find("\r\n", at);
    if (end == std::string::npos) end = sfv.size();
    const std::string line = sfv.substr(at, end - at);
    if (line.find(';') == std::string::npos) lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

std::string CopyProgram(const std::string& program, const std::string& folder) {
  const std::string copy = folder + "/" + program.substr(program.rfind('/') + 1);
  WriteFile(copy, ReadFile(program));
  if (::chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("chmod " + copy);
  return copy;
}

std::string ProgramForUser(const std::string& program, const std::string& folder,
                           const std::string& bin, const UserIds& user) {
  if (::chmod(folder.c_str(), 0755) != 0 || ::chmod(bin.c_str(), 0755) != 0) return {};
  std::string copy = CopyProgram(program, bin);
  if (!CanReach(user, folder) || !CanReach(user, bin)) return {};
  return copy;
}

std::optional<PlainUserRun> RunAsPlainUser(const std::string& program, const std::string& folder,
                                           const std::string& bin, std::string& why) {
  PlainUserRun run{program, {}};
  run.options.folder = folder;
  if (::geteuid() != 0) return run;
  const std::optional<UserIds> nobody = UnprivilegedUser();
  if (!nobody) {
    why = "runs as root and cannot become the user nobody";
    return std::nullopt;
  }
  run.program = ProgramForUser(program, folder, bin, *nobody);
  if (run.program.empty() || ::chown(folder.c_str(), nobody->uid, nobody->gid) != 0) {
    why = "the user nobody cannot reach " + folder;
    return std::nullopt;
  }
  run.options.user = nobody;
  return run;
}

std::optional<std::string> TracedCalls(const std::string& folder, const std::string& calls,
                                       const std::vector<std::string>& args) {
  const std::optional<std::string> strace = FindProgram("strace");
  if (!strace) return std::nullopt;
  if (RunProgram(*strace, {"-qq", "-e", "trace=none", "true"}, {folder}).status != 0) {
    return std::nullopt;
  }
  // LeakSanitizer stops the program with ptrace at its exit, which strace holds.
  const char* before = std::getenv("ASAN_OPTIONS");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  const TempDir logs;
  const std::string log = logs / "opens.log";
  std::vector<std::string> traced = {"-f", "-qq", "-e", "trace=" + calls, "-o", log, kSfvVerify};
  traced.insert(traced.end(), args.begin(), args.end());
  const RunResult result = RunProgram(*strace, traced, {folder});
  if (before != nullptr) {
    ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
  EXPECT_GE(result.status, 0) << result.output;
  return ReadFile(log);
}

std::optional<int> OpensOf(const std::string& folder, const std::string& name,
                           const std::vector<std::string>& args) {
  return CallsNaming(folder, "openat", name, args);
}

std::optional<int> CallsNaming(const std::string& folder, const std::string& calls_traced,
                               const std::string& name, const std::vector<std::string>& args) {
  const std::optional<std::string> traced = TracedCalls(folder, calls_traced, args);
  if (!traced) return std::nullopt;
  const std::string& calls = *traced;
  // "name" or ".../name" as the call names it.
  int opens = 0;
  const std::string end = name + "\"";
  for (std::size_t at = 0; (at = calls.find(end, at)) != std::string::npos; at += end.size()) {
    if (at > 0 && (calls[at - 1] == '"' || calls[at - 1] == '/')) ++opens;
  }
  return opens;
}

}  // namespace zelvo::testing
