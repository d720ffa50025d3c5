// Runs the line-end repair on one file and prints its outcome, so that a
// script can run it under injected system-call faults.
#include <cstdio>
#include <cstring>

#include "zelvo/line_end_repair.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  const zelvo::RepairResult result = zelvo::RepairLineEnds(argv[1]);
  static const char* const kNames[] = {"not needed",   "repaired", "not SFV text",
                                       "not writable", "changed",  "failed"};
  std::printf("%s", kNames[static_cast<int>(result.outcome)]);
  if (result.error != 0) std::printf(": %s", std::strerror(result.error));
  std::printf("\n");
  return 0;
}
