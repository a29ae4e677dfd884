#pragma once

// A folder only this user can enter, made afresh for one download and removed with everything
// in it, so no other local user can swap the package between its check and its installation.

#include <filesystem>

namespace brisvane::updater {

class PrivateFolder {
 public:
  PrivateFolder();  // under the system's temporary folder
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace brisvane::updater
