// Writes a console tool's shell completion, made from its option table and
// the digest registry. Usage: zelvo_completion bash|zsh|fish sfvmake|sfvverify OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "make_options.h"
#include "shell_completion.h"
#include "verify_options.h"
#include "zelvo/digest_registry.h"
#include "zelvo/list_names.h"

namespace {

using namespace zelvo;

CompletedTool Tool(std::string_view name) {
  CompletedTool tool;
  tool.name = name;
  if (name == "sfvmake") {
    tool.options = MakeOptionTexts();
    // Every value -a takes, each BLAKE2b length by its own name.
    tool.algorithms.push_back("crc32");
    for (const DigestInfo& row : DigestRegistry()) tool.algorithms.emplace_back(row.name());
    return tool;
  }
  tool.options = VerifyOptionTexts();
  tool.recursive_takes_folders = true;
  // The names the tree search takes.
  const auto patterns = ChecksumListPatterns();
  tool.list_patterns.assign(patterns.begin(), patterns.end());
  // And PAR2 indexes (IsPar2IndexName; by a glob, their recovery volumes too).
  tool.list_patterns.push_back({"*.par2", true});
  return tool;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view shell = argc == 4 ? argv[1] : "";
  const std::string_view name = argc == 4 ? argv[2] : "";
  if ((shell != "bash" && shell != "zsh" && shell != "fish") ||
      (name != "sfvmake" && name != "sfvverify")) {
    std::cerr << "usage: zelvo_completion bash|zsh|fish sfvmake|sfvverify OUTPUT\n";
    return 2;
  }
  const CompletedTool tool = Tool(name);
  const std::string text = shell == "bash"  ? BashCompletion(tool)
                           : shell == "zsh" ? ZshCompletion(tool)
                                            : FishCompletion(tool);
  std::ofstream out(argv[3], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
