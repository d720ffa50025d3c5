// The shell completions of a console tool (bash, zsh, fish), made from its
// option table: its options, the values of an ALGO, the files of a FILE, and
// for its other arguments the lists it reads by name or, after -r, folders.
#pragma once

#include <string>
#include <vector>

#include "option_table.h"
#include "zelvo/list_names.h"

namespace zelvo {

struct CompletedTool {
  std::string name;                 // "sfvverify"
  std::vector<OptionText> options;  // the tool's table
  // What an option whose argument is "ALGO" takes.
  std::vector<std::string> algorithms;
  // The names of the lists the tool's arguments are; empty: any file.
  std::vector<ListNamePattern> list_patterns;
  // -r makes the arguments folders.
  bool recursive_takes_folders = false;
};

// The file bash-completion loads from its completions/ folder.
std::string BashCompletion(const CompletedTool& tool);
// The file zsh loads from vendor-completions ("_sfvverify").
std::string ZshCompletion(const CompletedTool& tool);
// The file fish loads from vendor_completions.d ("sfvverify.fish").
std::string FishCompletion(const CompletedTool& tool);

}  // namespace zelvo
