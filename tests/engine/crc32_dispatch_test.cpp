#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "crc32_kernels.h"

namespace zelvo::detail {
namespace {

std::uint32_t NoKernel(std::uint32_t crc, const unsigned char*, std::size_t) {
  return crc;
}

// A made-up machine: the third kernel is missing, the fourth present.
constexpr std::array<KernelInfo, 4> kGappyMachine = {{
    {"bytewise", &NoKernel, true},
    {"slice16", &NoKernel, true},
    {"pclmul", &NoKernel, false},
    {"vpclmul", &NoKernel, true},
}};
// And one that has neither fast kernel.
constexpr std::array<KernelInfo, 4> kOldMachine = {{
    {"bytewise", &NoKernel, true},
    {"slice16", &NoKernel, true},
    {"pclmul", &NoKernel, false},
    {"vpclmul", &NoKernel, false},
}};

TEST(Dispatch, SelectKernelTakesTheBestNotAboveTheNamedOne) {
  struct Case {
    const std::array<KernelInfo, 4>* machine;
    const char* forced;
    std::string chosen;
  };
  const Case cases[] = {
      {&kGappyMachine, nullptr, "vpclmul"},     {&kGappyMachine, "", "vpclmul"},
      {&kGappyMachine, "unknown", "vpclmul"},   {&kGappyMachine, "vpclmul", "vpclmul"},
      {&kGappyMachine, "pclmul", "slice16"},    {&kGappyMachine, "slice16", "slice16"},
      {&kGappyMachine, "bytewise", "bytewise"}, {&kOldMachine, nullptr, "slice16"},
      {&kOldMachine, "vpclmul", "slice16"},     {&kOldMachine, "bytewise", "bytewise"},
      {&kGappyMachine, "VPCLMUL", "vpclmul"},  // names are exact; an unknown one is ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectKernel(*c.machine, c.forced).name, c.chosen)
        << "forced: " << (c.forced ? c.forced : "(unset)");
  }
}

TEST(Dispatch, PortableKernelsAreAlwaysThereAndNamesAreUnique) {
  const auto kernels = AvailableKernels();
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_STREQ(kernels[0].name, "bytewise");
  EXPECT_TRUE(kernels[0].supported);
  EXPECT_STREQ(kernels[1].name, "slice16");
  EXPECT_TRUE(kernels[1].supported);
  std::set<std::string> names;
  for (const auto& k : kernels) EXPECT_TRUE(names.insert(k.name).second) << k.name;
}

TEST(Dispatch, ActiveKernelFollowsTheCpuAndTheEnvironment) {
  const KernelInfo& active = ActiveKernel();
  EXPECT_EQ(&active, &SelectKernel(AvailableKernels(), std::getenv("ZELVO_CRC_KERNEL")));
  EXPECT_TRUE(active.supported);
  EXPECT_EQ(&ActiveKernel(), &active) << "chosen once";
}

}  // namespace
}  // namespace zelvo::detail
