#include <random>
#include <string>
#include <system_error>

#include "updater/private_folder.hpp"

namespace brisvane::updater {

PrivateFolder::PrivateFolder() {
  // The user's temporary folder is theirs alone (its access list admits no other user), so a
  // fresh folder inside it is private; a name that exists already is never reused.
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto candidate =
        base / ("brisvane-update-" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace brisvane::updater
