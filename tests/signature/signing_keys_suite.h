// A test suite whose tests share one set of SigningKeys, made once for the
// suite; each test checks that the user's stand-in GnuPG home did not change.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "signing_keys.h"

namespace zelvo::testing {

class SigningKeysSuite : public ::testing::Test {
 public:
  // The suite's keys; made before its first test.
  static SigningKeys& keys() { return *keys_; }

 protected:
  static void SetUpTestSuite() {
    keys_ = new SigningKeys;
    if (!keys_->ok()) std::cerr << keys_->log();
  }
  static void TearDownTestSuite() {
    delete keys_;
    keys_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(keys_->ok()) << "the keys could not be made";
    user_files_ = keys_->UserFiles();
  }
  void TearDown() override {
    EXPECT_EQ(keys_->UserFiles(), user_files_) << "the user's keys changed";
  }

  std::map<std::string, std::string> user_files_;  // the stand-in home as it was

 private:
  inline static SigningKeys* keys_ = nullptr;
};

}  // namespace zelvo::testing
