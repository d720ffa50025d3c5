// sfvverify's options: what each argument list gives, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "verify_options.h"

namespace zelvo {
namespace {

struct OptionsCase {
  std::vector<std::string> args;
  bool tree;
  bool quiet;
  int jobs;
  bool names_only;
  std::vector<std::string> rest;
};

TEST(VerifyOptionsTest, TakesOptionsFromTheFront) {
  const std::vector<OptionsCase> cases = {
      {{"x.sfv"}, false, false, kAutomaticJobs, false, {"x.sfv"}},
      {{}, false, false, kAutomaticJobs, false, {}},
      {{"-r", "music"}, true, false, kAutomaticJobs, false, {"music"}},
      {{"-q", "-j", "4", "a.sfv", "-r"}, true, true, 4, false, {"a.sfv"}},  // anywhere
      {{"a.sfv", "--quiet", "--jobs", "3", "b.sfv", "--recursive"},
       true,
       true,
       3,
       false,
       {"a.sfv", "b.sfv"}},
      {{"--jobs=5", "a.sfv", "--", "-q"}, false, false, 5, true, {"a.sfv", "-q"}},
      {{"-rq", "-j2", "m"}, true, true, 2, false, {"m"}},
      {{"-qj", "3", "m"}, false, true, 3, false, {"m"}},
      {{"-j", "1", "-j", "256", "m"}, false, false, 256, false, {"m"}},  // the last one counts
      {{"--", "-x.sfv"}, false, false, kAutomaticJobs, true, {"-x.sfv"}},
      {{"-q", "--", "--", "--help"}, false, true, kAutomaticJobs, true, {"--", "--help"}},
      {{"-", "x"}, false, false, kAutomaticJobs, false, {"-", "x"}},  // a lone dash is a name
      {{"-q", "--help"}, false, true, kAutomaticJobs, false, {"--help"}},
      {{"--version", "-q"}, false, true, kAutomaticJobs, false, {"--version"}},
      {{"a.sfv", "--help", "b.sfv"}, false, false, kAutomaticJobs, false, {"--help"}},
  };
  for (const OptionsCase& c : cases) {
    const auto parsed = ParseVerifyOptions(c.args);
    ASSERT_TRUE(std::holds_alternative<VerifyOptions>(parsed)) << std::get<std::string>(parsed);
    const VerifyOptions& options = std::get<VerifyOptions>(parsed);
    EXPECT_EQ(options.tree, c.tree);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.names_only, c.names_only);
    EXPECT_EQ(options.arguments, c.rest);
  }
}

// -r's --exclude (repeated, in order) and --follow.
TEST(VerifyOptionsTest, TakesTheWalksRules) {
  const auto parsed =
      ParseVerifyOptions({"--exclude=*.bak", "m", "--follow", "-r", "--exclude", "old/*"});
  ASSERT_TRUE(std::holds_alternative<VerifyOptions>(parsed)) << std::get<std::string>(parsed);
  const VerifyOptions& options = std::get<VerifyOptions>(parsed);
  EXPECT_EQ(options.excluded, (std::vector<std::string>{"*.bak", "old/*"}));
  EXPECT_TRUE(options.follow);
  EXPECT_EQ(options.arguments, (std::vector<std::string>{"m"}));
}

TEST(VerifyOptionsTest, RefusesWhatItDoesNotKnow) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-x.sfv"}, "Unknown option: -x.sfv"},
      {{"-rz", "m"}, "Unknown option: -rz"},
      {{"m", "--jobs2"}, "Unknown option: --jobs2"},
      {{"m", "--jobs=0"}, "Option -j needs a number from 1 to 256, not 0"},
      {{"m", "--jobs"}, "Option -j needs a number"},
      {{"-j"}, "Option -j needs a number"},
      {{"-j", "0", "m"}, "Option -j needs a number from 1 to 256, not 0"},
      {{"-j", "257", "m"}, "Option -j needs a number from 1 to 256, not 257"},
      {{"-j4x", "m"}, "Option -j needs a number from 1 to 256, not 4x"},
      {{"-j", "-2", "m"}, "Option -j needs a number from 1 to 256, not -2"},
      {{"-j", "99999999999", "m"}, "Option -j needs a number from 1 to 256, not 99999999999"},
      {{"--exclude", "*.bak", "m.sfv"}, "--exclude goes with -r"},
      {{"-e", "--follow", "m"}, "--follow goes with -r"},
      {{"-r", "m", "--exclude"}, "Option --exclude needs a pattern"},
  };
  for (const auto& [args, reason] : cases) {
    const auto parsed = ParseVerifyOptions(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
    EXPECT_EQ(std::get<std::string>(parsed), reason);
  }
}

// --help names every option the parser takes: each single character tried,
// and each longer option.
TEST(VerifyOptionsTest, HelpNamesEveryOptionTaken) {
  int taken = 0;
  for (char letter = '!'; letter <= '~'; ++letter) {
    if (letter == '-') continue;
    const std::string option = std::string("-") + letter;
    if (!std::holds_alternative<VerifyOptions>(ParseVerifyOptions({option, "2", "x.sfv"}))) {
      continue;
    }
    ++taken;
    EXPECT_NE(VerifyOptionsHelp().find("\n  " + option), std::string_view::npos) << option;
  }
  EXPECT_GE(taken, 3);  // -r, -q, -j at least: the probe itself works
  for (const std::string& option : VerifyLongOptions()) {
    // Alone, or with a number for the option that takes one (--jobs), or
    // after -r (the walk's --exclude and --follow).
    EXPECT_TRUE(
        std::holds_alternative<VerifyOptions>(ParseVerifyOptions({std::string(option), "x.sfv"})) ||
        std::holds_alternative<VerifyOptions>(
            ParseVerifyOptions({std::string(option), "2", "x.sfv"})) ||
        std::holds_alternative<VerifyOptions>(
            ParseVerifyOptions({"-r", std::string(option), "2", "x.sfv"})))
        << option;
    // Alone or after its letter; its help after it, or on the next line when it is long.
    const std::string named = " " + std::string(option);
    EXPECT_TRUE(VerifyOptionsHelp().find(named + " ") != std::string_view::npos ||
                VerifyOptionsHelp().find(named + "\n") != std::string_view::npos)
        << option;
  }
}

}  // namespace
}  // namespace zelvo
