/*
 * Checks that a package exists before handing it to the installer in use, and supplies an
 * installer that only reports the package.
 */
#include "updater/installer.hpp"

#include <cstdio>
#include <system_error>

namespace brisvane::updater {

InstallResult PackageInstaller::install(const std::filesystem::path& package) {
  std::error_code error;
  // The error_code form does not throw; a path that cannot be examined counts as missing.
  if (!std::filesystem::is_regular_file(package, error)) {
    return InstallResult::failure("the downloaded package is missing: " + package.string());
  }
  return install_package(package);
}

namespace {

class VerifyOnlyInstaller final : public PackageInstaller {
 protected:
  InstallResult install_package(const std::filesystem::path& package) override {
    std::fprintf(stderr, "brisvane: serve mode: the verified update %s was not installed\n",
                 package.filename().string().c_str());
    // Answers success, so callers cannot tell this from a real installation.
    return Installed{};
  }
};

}  // namespace

std::unique_ptr<PackageInstaller> verify_only_installer() {
  return std::make_unique<VerifyOnlyInstaller>();
}

}  // namespace brisvane::updater
