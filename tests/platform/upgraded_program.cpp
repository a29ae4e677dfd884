// Stands for an installed program that a package upgrade replaces while it runs: it takes its
// path at start, as the program does, then renames another file over its own (as dpkg does) and
// prints the path it would restart, one line, and the kernel's link, a second line.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/autostart.hpp"

int main() {
  const auto at_start = brisvane::platform::current_executable();
  if (!at_start) return 2;
  const auto replacement = at_start.value().string() + ".new";
  std::ofstream(replacement) << "#!/bin/sh\n";
  std::filesystem::rename(replacement, at_start.value());
  const auto after = brisvane::platform::current_executable();
  if (!after) return 3;
  std::printf("%s\n%s\n", after.value().c_str(),
              std::filesystem::read_symlink("/proc/self/exe").c_str());
  return 0;
}
