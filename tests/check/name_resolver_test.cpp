// The run's shared lookup of listed names: the name as it stands, its other
// spellings, then another letter case from one listing of its folder, also
// for threads that look names up at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "zelvo/entry_check.h"

namespace zelvo::testing {
namespace {

std::string Found(SharedNameResolver& names, const std::string& directory,
                  const std::string& name) {
  const auto found = names.Find(directory, name);
  return found ? found->path.substr(directory.size()) : "-";
}

TEST(SharedNameResolverTest, FindsAsACheckFinds) {
  TempDir dir;
  const std::string at = dir.path() + "/";
  for (const char* name : {"cd1.r00", "cd1.r01", "Readme.TXT", "b.txt", "B.TXT"}) {
    WriteFile(dir / name, "x");
  }
  SharedNameResolver names;
  const struct {
    const char* name;
    const char* found;
  } steps[] = {
      {"cd1.r00", "cd1.r00"},        // as it stands
      {"CD1.R00", "cd1.r00"},        // another letter case: the folder is listed
      {"CD1.R01", "cd1.r01"},        // from that listing
      {"README.txt", "Readme.TXT"},  //
      {"b.txt", "b.txt"},            // as it stands, though another case exists
      {"b.TXT", "B.TXT"},            // of two other cases, the first in byte order
      {"none", "-"},                 //
      {"CD1.R00 ", "cd1.r00"},       // trailing blank, then another letter case
  };
  for (const auto& step : steps) EXPECT_EQ(Found(names, at, step.name), step.found) << step.name;

  // Made after the folder was listed: found under its exact name; where the
  // listing held the name in another case only, that one is taken.
  WriteFile(dir / "new.dat", "x");
  WriteFile(dir / "CD1.R01", "x");
  EXPECT_EQ(Found(names, at, "new.dat"), "new.dat");
  EXPECT_EQ(Found(names, at, "NEW.DAT"), "-");
  EXPECT_EQ(Found(names, at, "CD1.R01"), "cd1.r01");
  names.Forget();  // listed afresh
  EXPECT_EQ(Found(names, at, "CD1.R01"), "CD1.R01");
  EXPECT_EQ(Found(names, at, "NEW.DAT"), "new.dat");
}

TEST(SharedNameResolverTest, ThreadsFindWhatOneThreadFinds) {
  TempDir dir;
  const std::string at = dir.path() + "/";
  std::vector<std::string> listed;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".dat";
    WriteFile(dir / name, "x");
    listed.push_back(i % 3 == 0 ? name : i % 3 == 1 ? "F" + name.substr(1) : "gone" + name);
  }
  std::vector<std::string> one;
  {
    SharedNameResolver names;
    for (const std::string& name : listed) one.push_back(Found(names, at, name));
  }
  SharedNameResolver names;
  std::vector<std::vector<std::string>> found(4, std::vector<std::string>(listed.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < found.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < listed.size(); ++i) found[t][i] = Found(names, at, listed[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& each : found) EXPECT_EQ(each, one);
}

}  // namespace
}  // namespace zelvo::testing
