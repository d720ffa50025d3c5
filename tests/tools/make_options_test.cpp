// sfvmake's options: what each argument list gives, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console.h"
#include "make_options.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;

struct OptionsCase {
  std::vector<std::string> args;
  bool tree;
  std::optional<A> algorithm;
  bool tagged;
  std::vector<std::string> rest;
};

TEST(MakeOptionsTest, TakesOptionsAnywhereBeforeTheirEnd) {
  const std::vector<OptionsCase> cases = {
      {{"x.sfv", "*"}, false, std::nullopt, false, {"x.sfv", "*"}},
      {{"-a", "sha256", "x", "*"}, false, A::kSha256, false, {"x", "*"}},
      {{"x", "--algorithm", "MD5", "*"}, false, A::kMd5, false, {"x", "*"}},  // any letter case
      {{"x", "*", "--algorithm=Xxh3", "--tag"}, false, A::kXxh3, true, {"x", "*"}},
      {{"-ablake2b", "x", "*"}, false, A::kBlake2b, false, {"x", "*"}},
      {{"-a", "BLAKE3", "x", "*"}, false, A::kBlake3, false, {"x", "*"}},
      {{"-asha3-256", "x", "*"}, false, A::kSha3_256, false, {"x", "*"}},
      {{"--algorithm=sha512-224", "x", "*"}, false, A::kSha512_224, false, {"x", "*"}},
      {{"-a", "blake2b-256", "x", "*"}, false, Blake2bOfSize(32), false, {"x", "*"}},
      {{"-a", "blake2b-512", "x", "*"}, false, A::kBlake2b, false, {"x", "*"}},
      {{"-ra", "xxh128", "x", "*"}, true, A::kXxh128, false, {"x", "*"}},
      {{"-rasha1", "-r", "x", "*"}, true, A::kSha1, false, {"x", "*"}},
      {{"-a", "md5", "-a", "sha512", "x", "*"}, false, A::kSha512, false, {"x", "*"}},  // the last
      {{"-a", "sha256", "-a", "crc32", "x", "*"}, false, std::nullopt, false, {"x", "*"}},
      {{"-a", "CRC32", "x", "*"}, false, std::nullopt, false, {"x", "*"}},  // the SFV
      {{"--tag", "-a", "xxh32", "--", "-a", "--tag"}, false, A::kXxh32, true, {"-a", "--tag"}},
      {{"-r", "x", "--help"}, true, std::nullopt, false, {"--help"}},
      {{"--version", "-r"}, true, std::nullopt, false, {"--version"}},
      {{"-", "x"}, false, std::nullopt, false, {"-", "x"}},  // a lone dash is a name
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto parsed = ParseMakeOptions(c.args);
    ASSERT_TRUE(std::holds_alternative<MakeOptions>(parsed)) << std::get<std::string>(parsed);
    const MakeOptions& options = std::get<MakeOptions>(parsed);
    EXPECT_EQ(options.tree, c.tree);
    EXPECT_EQ(options.algorithm, c.algorithm);
    EXPECT_EQ(options.tagged, c.tagged);
    EXPECT_EQ(options.arguments, c.rest);
  }
}

// -r's --exclude (repeated, in order) and --follow.
TEST(MakeOptionsTest, TakesTheWalksRules) {
  const auto parsed =
      ParseMakeOptions({"-r", "--exclude", "*.bak", "x", "--follow", "--exclude=cd?/old", "*"});
  ASSERT_TRUE(std::holds_alternative<MakeOptions>(parsed)) << std::get<std::string>(parsed);
  const MakeOptions& options = std::get<MakeOptions>(parsed);
  EXPECT_EQ(options.excluded, (std::vector<std::string>{"*.bak", "cd?/old"}));
  EXPECT_TRUE(options.follow);
  EXPECT_EQ(options.arguments, (std::vector<std::string>{"x", "*"}));
}

TEST(MakeOptionsTest, RefusesWhatItDoesNotKnow) {
  const std::string names =
      "crc32, md5, sha1, sha224, sha256, sha384, sha512, blake2b, xxh32, xxh64, xxh3, xxh128, "
      "blake3, sha3-224, sha3-256, sha3-384, sha3-512, sha512-224, sha512-256, blake2b-N";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-a", "sha3", "x", "*"}, "Unknown algorithm: sha3 (one of " + names + ")"},
      {{"x", "*", "--algorithm=blake2s"}, "Unknown algorithm: blake2s (one of " + names + ")"},
      {{"-a", "blake2b-12", "x", "*"}, "Unknown algorithm: blake2b-12 (one of " + names + ")"},
      {{"-a", "blake2b-520", "x", "*"}, "Unknown algorithm: blake2b-520 (one of " + names + ")"},
      {{"x", "*", "-a"}, "Option -a needs an algorithm (" + names + ")"},
      {{"--algorithm=", "x", "*"}, "Option -a needs an algorithm (" + names + ")"},
      {{"-a", "", "x", "*"}, "Option -a needs an algorithm (" + names + ")"},
      {{"--tag", "x", "*"},
       "--tag goes with -a and a digest algorithm: an SFV has no tagged lines"},
      {{"-a", "crc32", "--tag", "x", "*"},
       "--tag goes with -a and a digest algorithm: an SFV has no tagged lines"},
      {{"--algorithms=md5", "x", "*"}, "Unknown option: --algorithms=md5"},
      {{"--tag=yes", "x", "*"}, "Unknown option: --tag=yes"},
      {{"-rt", "x", "*"}, "Unknown option: -rt"},
      {{"-ar", "x", "*"}, "Unknown algorithm: r (one of " + names + ")"},
      // The argument after -a is its algorithm, whatever it looks like.
      {{"-a", "--help", "x", "*"}, "Unknown algorithm: --help (one of " + names + ")"},
      {{"-r", "-a", "md5", "x", "cd1/*"}, "With -r a mask has no folder part: cd1/*"},
      {{"--exclude", "*.bak", "x", "*"}, "--exclude goes with -r"},
      {{"x", "*", "--follow"}, "--follow goes with -r"},
      {{"-r", "x", "*", "--exclude"}, "Option --exclude needs a pattern"},
      {{"-r", "--exclude=", "x", "*"}, "Option --exclude needs a pattern"},
  };
  for (const auto& [args, reason] : cases) {
    const auto parsed = ParseMakeOptions(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
    EXPECT_EQ(std::get<std::string>(parsed), reason);
  }
}

// --help names every option the parser takes: each single character tried,
// and each longer option.
TEST(MakeOptionsTest, HelpNamesEveryOptionTaken) {
  const std::string_view help = MakeOptionsHelp();
  int taken = 0;
  for (char letter = '!'; letter <= '~'; ++letter) {
    if (letter == '-') continue;
    const std::string option = std::string("-") + letter;
    if (!std::holds_alternative<MakeOptions>(ParseMakeOptions({option, "md5", "x", "*"}))) {
      continue;
    }
    ++taken;
    EXPECT_NE(help.find("\n  " + option + ","), std::string_view::npos) << option;
  }
  EXPECT_EQ(taken, 3);  // -r, -a and -0
  for (const std::string& option : MakeLongOptions()) {
    const std::vector<std::string> args = {std::string(option), "md5", "x", "*"};
    const std::vector<std::string> tagged = {"-a", "md5", std::string(option), "x", "*"};
    const std::vector<std::string> walked = {"-r", std::string(option), "md5", "x", "*"};
    EXPECT_TRUE(std::holds_alternative<MakeOptions>(ParseMakeOptions(args)) ||
                std::holds_alternative<MakeOptions>(ParseMakeOptions(tagged)) ||
                std::holds_alternative<MakeOptions>(ParseMakeOptions(walked)))
        << option;
    const std::string named = " " + std::string(option) + " ";  // alone or after its letter
    EXPECT_NE(help.find(named), std::string_view::npos) << option;
  }
}

}  // namespace
}  // namespace zelvo
