#pragma once

// Options for the helper processes a library starts from this one, which read them from the
// environment they inherit (WebKit's web and network processes), kept out of the programs this
// one starts for the user: a browser opened for a link must not run with the window's engine
// options.

#include <string>
#include <vector>

namespace brisvane::platform {

// Sets `name` to `value` in this process's environment, for its helpers, unless the user has set
// it; a value of the user's is theirs and reaches every program. Call first thing in main, before
// any thread starts: changing the environment is not safe while other threads may read it.
void set_for_helpers(const char* name, const char* value);

// This process's environment as it is now, without the variables set_for_helpers set, for
// starting a program on the user's behalf.
class ProgramEnvironment {
 public:
  ProgramEnvironment();
  ProgramEnvironment(const ProgramEnvironment&) = delete;
  ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;
  // NULL-terminated "NAME=value" entries, valid while this object lives.
  char** entries() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace brisvane::platform
