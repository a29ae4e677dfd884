#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/folders.hpp"

namespace brisvane::platform {

using PathResult = util::Result<std::filesystem::path, std::string>;

PathResult home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home);
  }
  // Without HOME (services, some sandboxes) the password database still knows the folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return PathResult::failure("the home folder is not known (HOME is not set)");
}

// A relative XDG_CONFIG_HOME or XDG_DATA_HOME is to be ignored, as the XDG base-directory rules
// say.
PathResult config_dir() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  auto home = home_dir();
  if (!home) return home;
  return home.value() / ".config";
}

PathResult local_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  auto home = home_dir();
  if (!home) return home;
  return home.value() / ".local" / "share";
}

PathResult application_data_dir() {
  auto base = local_data_dir();
  if (!base) return base;
  return base.value() / kApplicationId;
}

}  // namespace brisvane::platform
