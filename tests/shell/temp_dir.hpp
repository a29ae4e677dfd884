#pragma once

// A fresh folder for the shell's tests, removed with everything in it.

#include "support/temp_dir.hpp"

namespace brisvane::shell::testing {

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("brisvane-shell-") {}
};

}  // namespace brisvane::shell::testing
