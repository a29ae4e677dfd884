#include "shell/program/settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <variant>

#include "platform/folders.hpp"
#include "shell/program/default_root_certificate.hpp"
#include "util/paths.hpp"

// Set by the build (src/shell/CMakeLists.txt); empty unless the build names an update host.
#ifndef BRISVANE_UPDATE_MANIFEST_URL
#define BRISVANE_UPDATE_MANIFEST_URL ""
#endif
#ifndef BRISVANE_UPDATER_PUBLIC_KEY
#define BRISVANE_UPDATER_PUBLIC_KEY ""
#endif

namespace brisvane::shell {
namespace {

using Json = nlohmann::json;
using Failure = util::Result<Settings, std::string>;

constexpr std::string_view kRootCertificateFileKey = "lcu_root_certificate_file";

using Key = SettingsKey;

// lcu_root_certificate_file is handled apart: see settings_keys().
const Key kKeys[] = {
    {"lcu_root_certificate", &Settings::lcu_root_certificate},
    {"update_manifest_url", &Settings::update_manifest_url},
    {"updater_public_key", &Settings::updater_public_key},
    {"identity_base_url", &Settings::identity_base_url},
    {"token_base_url", &Settings::token_base_url},
    {"web_api_key", &Settings::web_api_key},
    {"docstore_base_url", &Settings::docstore_base_url},
    {"project_id", &Settings::project_id},
    {"oauth_authorize_base_url", &Settings::oauth_authorize_base_url},
    {"oauth_client_id", &Settings::oauth_client_id},
    {"google_provider_id", &Settings::google_provider_id},
    {"oauth_redirect_port", &Settings::oauth_redirect_port},
    {"companion_base_url", &Settings::companion_base_url},
    {"riot_api_url_template", &Settings::riot_api_url_template},
    {"riot_developer_portal_url", &Settings::riot_developer_portal_url},
    {"ddragon_base_url", &Settings::ddragon_base_url},
    {"asset_mirror_base_url", &Settings::asset_mirror_base_url},
    {"wiki_base_url", &Settings::wiki_base_url},
    {"build_stats_base_url", &Settings::build_stats_base_url},
    {"build_stats_name", &Settings::build_stats_name},
    {"patch_notes_base_url", &Settings::patch_notes_base_url},
    {"download_page_url", &Settings::download_page_url},
    {"data_dir", &Settings::data_dir},
};

std::string problem(const std::filesystem::path& file, std::string_view key,
                    std::string_view what) {
  std::string text = "settings file " + util::path_to_utf8(file) + ": ";
  if (!key.empty()) text += "key \"" + std::string(key) + "\": ";
  text += what;
  return text;
}

// Reads a whole file; absent when it cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// Applies one key of the file; the error text when the value does not fit.
std::optional<std::string> apply(Settings& settings, const Key& key, const Json& value) {
  struct Visitor {
    Settings& settings;
    const Json& value;
    std::optional<std::string> operator()(std::string Settings::*member) const {
      if (!value.is_string()) return "expected a string";
      settings.*member = value.get<std::string>();
      return std::nullopt;
    }
    std::optional<std::string> operator()(int Settings::*member) const {
      // Ports are the only integer settings.
      if (!value.is_number_integer()) return "expected an integer";
      if (value.is_number_unsigned() ? value.get<std::uint64_t>() > 65535
                                     : value.get<std::int64_t>() < 0) {
        return "expected a port number from 0 to 65535";
      }
      settings.*member = value.get<int>();
      return std::nullopt;
    }
    std::optional<std::string> operator()(std::filesystem::path Settings::*member) const {
      if (!value.is_string()) return "expected a string";
      const auto text = value.get<std::string>();
      settings.*member = text.empty() ? default_data_dir() : util::path_from_utf8(text);
      return std::nullopt;
    }
  };
  return std::visit(Visitor{settings, value}, key.member);
}

}  // namespace

std::filesystem::path default_data_dir() {
  if (auto folder = platform::application_data_dir()) return std::move(folder).value();
  // No home folder at all (a bare service account): below the working folder rather than nowhere.
  return std::filesystem::current_path() / ".local" / "share" / platform::kApplicationId;
}

std::span<const SettingsKey> settings_keys() {
  return kKeys;
}

Settings default_settings() {
  Settings s;
  s.lcu_root_certificate = std::string(default_lcu_root_certificate());
  s.update_manifest_url = BRISVANE_UPDATE_MANIFEST_URL;
  s.updater_public_key = BRISVANE_UPDATER_PUBLIC_KEY;
  s.identity_base_url = "https://identitytoolkit.googleapis.com";
  s.token_base_url = "https://securetoken.googleapis.com";
  s.docstore_base_url = "https://firestore.googleapis.com";
  s.oauth_authorize_base_url = "https://accounts.google.com/o/oauth2/v2/auth";
  s.google_provider_id = "google.com";
  s.oauth_redirect_port = 9876;
  s.riot_api_url_template = "https://{route}.api.riotgames.com";
  s.riot_developer_portal_url = "https://developer.riotgames.com";
  s.ddragon_base_url = "https://ddragon.leagueoflegends.com";
  s.asset_mirror_base_url = "https://raw.communitydragon.org";
  s.wiki_base_url = "https://wiki.leagueoflegends.com";
  s.build_stats_base_url = "https://u.gg";
  s.build_stats_name = "U.GG";
  s.patch_notes_base_url = "https://www.leagueoflegends.com/en-us/news/tags/patch-notes";
  s.data_dir = default_data_dir();
  return s;
}

util::Result<Settings, std::string> load_settings(
    const std::optional<std::filesystem::path>& file) {
  if (!file) return default_settings();
  const auto text = read_file(*file);
  if (!text) return Failure::failure(problem(*file, "", "cannot be read"));
  return parse_settings(*text, *file);
}

util::Result<Settings, std::string> parse_settings(std::string_view text,
                                                   const std::filesystem::path& file) {
  Settings settings = default_settings();
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception& error) {
    // Not only syntax errors: a number too large for a double ends the parse as out of range.
    return Failure::failure(problem(file, "", std::string("is not valid JSON: ") + error.what()));
  }
  if (!document.is_object()) return Failure::failure(problem(file, "", "must hold a JSON object"));

  if (document.contains(kRootCertificateFileKey) && document.contains("lcu_root_certificate")) {
    return Failure::failure(problem(file, kRootCertificateFileKey,
                                    "cannot be given together with \"lcu_root_certificate\""));
  }

  for (const auto& [name, value] : document.items()) {
    if (name == kRootCertificateFileKey) {
      if (!value.is_string()) {
        return Failure::failure(problem(file, name, "expected a string"));
      }
      std::filesystem::path pem_path = util::path_from_utf8(value.get<std::string>());
      // A relative path is read from beside the settings file, so a file and its certificate
      // can move together.
      if (pem_path.is_relative()) pem_path = file.parent_path() / pem_path;
      auto pem = read_file(pem_path);
      if (!pem) {
        return Failure::failure(problem(file, name, "cannot read " + util::path_to_utf8(pem_path)));
      }
      settings.lcu_root_certificate = std::move(*pem);
      continue;
    }
    const Key* key = nullptr;
    for (const auto& candidate : kKeys) {
      if (candidate.name == name) key = &candidate;
    }
    if (key == nullptr) return Failure::failure(problem(file, name, "unknown key"));
    if (auto error = apply(settings, *key, value)) {
      return Failure::failure(problem(file, name, *error));
    }
  }
  // Paths handed to the page must be absolute (the page's file URLs refuse relative ones), and a
  // relative folder read against whatever the working folder is would move with it; so it is
  // taken from beside the settings file, like the certificate file.
  if (settings.data_dir.is_relative()) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file.parent_path() / settings.data_dir, error);
    if (error) return Failure::failure(problem(file, "data_dir", "cannot be made absolute"));
    settings.data_dir = absolute.lexically_normal();
  }
  return settings;
}

}  // namespace brisvane::shell
