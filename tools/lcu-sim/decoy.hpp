#pragma once

// A child process that looks like the League client UI to discovery: argv[0]
// "LeagueClientUx.exe" and the client's flags, the simulator's port and token among them. It does
// nothing but wait, and dies with the simulator.

#include <sys/types.h>

#include <string>

namespace brisvane::lcusim {

class Decoy {
 public:
  Decoy() = default;
  ~Decoy() { stop(); }
  Decoy(const Decoy&) = delete;
  Decoy& operator=(const Decoy&) = delete;

  // Replaces any running decoy by one carrying `port` and `token`. Call from the main thread:
  // the child's parent-death signal is tied to the thread that forks it. False if it could not
  // be started.
  bool start(int port, const std::string& token);
  void stop();

 private:
  pid_t pid_ = -1;
};

// The decoy's own life after the re-exec: wait until killed.
[[noreturn]] void run_decoy();

}  // namespace brisvane::lcusim
