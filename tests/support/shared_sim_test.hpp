#pragma once

// A test suite that shares one simulator: starting one costs a process and a certificate, so a
// suite starts it once and resets it before every test.

#include <gtest/gtest.h>

#include "support/lcu_sim_process.hpp"

namespace brisvane::testsupport {

class SharedSimTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new LcuSimProcess(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override { sim_->reset(); }

  static LcuSimProcess& sim() { return *sim_; }

  static inline LcuSimProcess* sim_ = nullptr;
};

}  // namespace brisvane::testsupport
