#include "updater/updater.hpp"

#include <filesystem>
#include <system_error>

#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/private_folder.hpp"
#include "updater/version.hpp"

namespace brisvane::updater {

Updater::Updater(UpdaterConfig config, std::unique_ptr<PackageInstaller> installer)
    : config_(std::move(config)), installer_(std::move(installer)) {}

util::Result<std::optional<Updater::Found>, std::string> Updater::newest() const {
  using Result = util::Result<std::optional<Found>, std::string>;
  if (config_.manifest_url.empty()) {
    return Result::failure("Updates are not set up in this build: no update manifest address.");
  }
  if (config_.public_key.empty()) {
    return Result::failure("Updates are not set up in this build: no updater public key.");
  }
  // The key is checked before anything is fetched, so a bad setting shows as what it is.
  if (auto key = parse_public_key(config_.public_key); !key) {
    return Result::failure("Update check failed: " + key.error() + ".");
  }
  const auto text = fetch_text(config_.manifest_url, config_.limits);
  if (!text) return Result::failure("Update check failed: " + text.error() + ".");
  auto manifest = parse_manifest(text.value());
  if (!manifest) return Result::failure("Update check failed: " + manifest.error() + ".");
  // Comes before the platform lookup, so a program that is already current gets "nothing new" even
  // when the manifest has no package for its platform.
  if (!is_newer(manifest.value().version, config_.current_version)) return std::optional<Found>{};
  const auto package = manifest.value().platforms.find(config_.platform);
  if (package == manifest.value().platforms.end()) {
    return Result::failure("Update check failed: version " + manifest.value().version +
                           " has no package for " + config_.platform + ".");
  }
  // Copies the texts, because the manifest they come from ends with this function.
  return std::optional<Found>(
      Found{{manifest.value().version, manifest.value().notes, manifest.value().pub_date},
            package->second.url,
            package->second.signature});
}

util::Result<std::optional<Offer>, std::string> Updater::check() const {
  using Result = util::Result<std::optional<Offer>, std::string>;
  auto found = newest();
  if (!found) return Result::failure(found.error());
  if (!found.value()) return std::optional<Offer>{};
  return std::optional<Offer>(std::move(found.value()->offer));
}

util::Result<Offer, std::string> Updater::download_and_install() {
  using Result = util::Result<Offer, std::string>;
  std::unique_lock lock(installing_, std::try_to_lock);
  if (!lock.owns_lock()) return Result::failure("An update is already being installed.");

  auto found = newest();
  if (!found) return Result::failure(found.error());
  if (!found.value()) return Result::failure("Brisvane is already up to date.");
  const Found& update = *found.value();

  const auto refused = [](const std::string& why) {
    return Result::failure("The update was refused: " + why + ".");
  };
  // Both parse here as well as in newest(): the signature must be whole before any download.
  const auto key = parse_public_key(config_.public_key);
  if (!key) return refused(key.error());
  const auto signature = parse_signature(update.signature);
  if (!signature) return refused(signature.error());

  PrivateFolder folder;
  if (folder.path().empty()) {
    return Result::failure("Update download failed: no temporary folder could be made.");
  }
  const auto package = folder.path() / package_file_name(update.offer.version);
  const auto downloaded = download_to_file(update.url, package, config_.limits);
  if (!downloaded) return Result::failure("Update download failed: " + downloaded.error() + ".");
  const auto verified = verify_file(package, signature.value(), key.value());
  if (!verified) return refused(verified.error());

  const auto installed = installer_->install(package);
  if (!installed) return Result::failure("Update installation failed: " + installed.error());
  Offer offer = update.offer;
  offer.finishes_after_exit = installed.value().finishes_after_exit;
  return offer;
}

}  // namespace brisvane::updater
