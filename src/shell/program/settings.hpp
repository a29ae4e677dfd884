#pragma once

// Every setting of the build in one record: compiled-in defaults, replaced key by key by a JSON
// file (--settings FILE or BRISVANE_SETTINGS). Keys are the snake-case member names.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.hpp"

namespace brisvane::shell {

struct Settings {
  std::string lcu_root_certificate;  // PEM; lcu_root_certificate_file in the file reads one
  std::string update_manifest_url;
  std::string updater_public_key;
  std::string identity_base_url;
  std::string token_base_url;
  std::string web_api_key;
  std::string docstore_base_url;
  std::string project_id;
  std::string oauth_authorize_base_url;
  std::string oauth_client_id;
  std::string google_provider_id;
  int oauth_redirect_port = 9876;
  std::string companion_base_url;
  std::string riot_api_url_template;
  std::string riot_developer_portal_url;
  std::string ddragon_base_url;
  std::string asset_mirror_base_url;
  std::string wiki_base_url;
  std::string build_stats_base_url;
  std::string build_stats_name;
  std::string patch_notes_base_url;
  std::string download_page_url;
  // The per-user data folder (art cache, device ID, web storage). Empty in the file means the
  // platform's folder joined with the application identifier.
  std::filesystem::path data_dir;
};

// One key the file may give, bound to the member it sets.
struct SettingsKey {
  using Member =
      std::variant<std::string Settings::*, int Settings::*, std::filesystem::path Settings::*>;
  std::string_view name;
  Member member;
};

// Every key the file may give, each bound to its member. lcu_root_certificate_file is not among
// them: it names a file to read rather than a value.
std::span<const SettingsKey> settings_keys();

// The compiled-in value of every key.
Settings default_settings();

// $XDG_DATA_HOME (or ~/.local/share) joined with the application identifier.
std::filesystem::path default_data_dir();

// Defaults, then the file when one is named. A file that does not parse, names an unknown key or
// gives a value of the wrong type is an error naming the file and the key.
util::Result<Settings, std::string> load_settings(const std::optional<std::filesystem::path>& file);

// The same from the file's text: `file` names the file in errors and anchors relative paths.
util::Result<Settings, std::string> parse_settings(std::string_view text,
                                                   const std::filesystem::path& file);

}  // namespace brisvane::shell
