#include "updater/installer.hpp"

#include <system_error>

namespace brisvane::updater {

InstallResult PackageInstaller::install(const std::filesystem::path& package) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(package, error)) {
    return InstallResult::failure("the downloaded package is missing: " + package.string());
  }
  return install_package(package);
}

}  // namespace brisvane::updater
