#pragma once

// The step that hands a verified package to the system. It is an interface so that tests put a
// recording installer in its place and never change the machine they run on.

#include <filesystem>
#include <memory>
#include <string>

#include "util/result.hpp"

namespace brisvane::updater {

struct Installed {
  // The system's installer runs on once this program has exited, and starts the program again
  // (Windows, where a running program's file cannot be replaced): the program must exit now.
  bool finishes_after_exit = false;
};
using InstallResult = util::Result<Installed, std::string>;

class PackageInstaller {
 public:
  virtual ~PackageInstaller() = default;

  // Installs the package at `package`, whose signature has been checked, and returns once the
  // system's installer has ended, or, where it must outlive the program, once it has been
  // started. Refuses a path that is not an existing regular file.
  InstallResult install(const std::filesystem::path& package);

 protected:
  virtual InstallResult install_package(const std::filesystem::path& package) = 0;
};

// The platform's own way: on Linux the package manager (apt, through pkexec unless already
// root), which keeps the package's dependencies right and lets an upgrade replace the program. On
// Windows the program's own installer in passive mode, handed over to run once the program has
// exited.
std::unique_ptr<PackageInstaller> system_package_installer();

// For serve mode, where the program runs for a browser or a test and never restarts: the package
// is downloaded and its signature checked as always, then left uninstalled with one line on
// standard error, so nothing driven from a browser changes the machine's software.
std::unique_ptr<PackageInstaller> verify_only_installer();

// The file name a downloaded package gets, which the system's installer may go by.
std::string package_file_name(const std::string& version);

}  // namespace brisvane::updater
