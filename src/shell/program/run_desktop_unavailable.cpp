#include <iostream>

#include "shell/program/run_modes.hpp"

namespace brisvane::shell {

void prepare_desktop_process() {}

int run_desktop(Bridge&, AttachedWindow&, AssetUrls&, const Settings&) {
  std::cerr << "brisvane: this build has no desktop window; run it with --serve\n";
  return 1;
}

}  // namespace brisvane::shell
