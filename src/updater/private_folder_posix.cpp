#include <stdlib.h>

#include <string>
#include <system_error>

#include "updater/private_folder.hpp"

namespace brisvane::updater {

PrivateFolder::PrivateFolder() {
  std::error_code error;
  auto base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  // mkdtemp makes the folder with mode 0700 under a name no one could have guessed in advance.
  std::string pattern = (base / "brisvane-update-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace brisvane::updater
