// The options both tools' tree walks (-r) take: --exclude PATTERN (repeated)
// and --follow, as rows of their option tables. `Options` has `tree`,
// `excluded` and `follow`.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "option_table.h"
#include "zelvo/tree_rules.h"

namespace zelvo {

template <typename Options>
std::optional<std::string> TakeExcluded(Options& options, std::optional<std::string_view> value) {
  if (!value || value->empty()) return std::string("Option --exclude needs a pattern");
  options.excluded.emplace_back(*value);
  return std::nullopt;
}

// `table` with the rows of --exclude and --follow put before the rows the
// argument walk takes ("--", --help, --version).
template <typename Options>
std::vector<OptionRow<Options>> WithTreeRuleRows(std::vector<OptionRow<Options>> table) {
  const std::vector<OptionRow<Options>> rows = {
      {{0, "exclude", "PATTERN",
        "with -r: pass over each file and folder whose path from the\n"
        "folder searched, or whose name, matches PATTERN ('*' and '?'\n"
        "stop at '/'); may be repeated"},
       nullptr,
       TakeExcluded<Options>},
      {{0, "follow", "", "with -r: follow links to folders, into each folder once"},
       &Options::follow},
  };
  const auto scanned = std::find_if(table.begin(), table.end(), [](const OptionRow<Options>& row) {
    return row.text.by_scanner;
  });
  table.insert(scanned, rows.begin(), rows.end());
  return table;
}

// The refusal of these options without -r, which alone walks a tree.
template <typename Options>
std::optional<std::string> TreeRulesRefusal(const Options& options) {
  if (options.tree) return std::nullopt;
  if (!options.excluded.empty()) return std::string("--exclude goes with -r");
  if (options.follow) return std::string("--follow goes with -r");
  return std::nullopt;
}

template <typename Options>
TreeRules TreeRulesOf(const Options& options) {
  return TreeRules{options.excluded, options.follow};
}

}  // namespace zelvo
