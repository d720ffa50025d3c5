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
  // The names IsChecksumListName takes.
  tool.list_patterns.push_back("*.sfv");
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions)
      tool.list_patterns.push_back("?*" + extension);
    for (const std::string& list_name : row.list_names) {
      tool.list_patterns.push_back(list_name);
      tool.list_patterns.push_back(list_name + ".txt");
    }
  }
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
