#pragma once

// The self-updater: reads the manifest, offers a strictly newer version, and installs it only
// after the downloaded package's signature verifies against the configured public key. Nothing
// downloaded is handed to the system otherwise.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "updater/download.hpp"
#include "updater/installer.hpp"
#include "util/result.hpp"

namespace brisvane::updater {

struct UpdaterConfig {
  std::string manifest_url;
  std::string public_key;  // the updater_public_key setting
  std::string current_version;
  std::string platform;  // the manifest's platform name; this_platform() in the program
  DownloadLimits limits;
};

struct Offer {
  std::string version;
  std::string notes;
  std::string pub_date;
  // Set by download_and_install: the installation finishes after the program exits, which it
  // must do now (Installed::finishes_after_exit).
  bool finishes_after_exit = false;
};

class Updater {
 public:
  Updater(UpdaterConfig config, std::unique_ptr<PackageInstaller> installer);

  // A newer version when the manifest offers one for this platform, nothing when the program is
  // current (an equal or older manifest version); an error when the manifest cannot be read or
  // is not valid, or the updater is not configured.
  util::Result<std::optional<Offer>, std::string> check() const;

  // Reads the manifest again, downloads the newer package to a private temporary folder, checks
  // its signature and installs it; the installed version. Fails when there is nothing newer, on
  // any failed check (nothing is installed then), or while another installation runs. The
  // temporary folder is removed in every case.
  util::Result<Offer, std::string> download_and_install();

 private:
  struct Found {
    Offer offer;
    std::string url;
    std::string signature;
  };
  util::Result<std::optional<Found>, std::string> newest() const;

  UpdaterConfig config_;
  std::unique_ptr<PackageInstaller> installer_;
  std::mutex installing_;
};

}  // namespace brisvane::updater
