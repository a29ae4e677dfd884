// The settings file: a JSON object the user (or whoever can write the file) gives.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "shell/settings.hpp"
#include "util/json_read.hpp"

using brisvane::fuzz::require;
using brisvane::shell::Settings;
using brisvane::util::Json;

namespace {

// A folder that does not exist, so a relative certificate file never reads anything.
const std::filesystem::path kFile = "/nonexistent-brisvane-fuzz/settings.json";

using Member =
    std::variant<std::string Settings::*, int Settings::*, std::filesystem::path Settings::*>;
struct Key {
  const char* name;
  Member member;
};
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

// The settings written as a settings file would give them.
Json as_file(const Settings& settings) {
  Json file = Json::object();
  for (const Key& key : kKeys) {
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member), std::filesystem::path Settings::*>) {
            file[key.name] = (settings.*member).string();
          } else {
            file[key.name] = settings.*member;
          }
        },
        key.member);
  }
  return file;
}

// A certificate file named by an absolute path would make the run read whatever it names.
bool names_absolute_file(std::string_view text) {
  const auto document = brisvane::util::parse_json(text);
  const Json* file =
      brisvane::util::field(document ? &*document : nullptr, "lcu_root_certificate_file");
  return file != nullptr && file->is_string() &&
         std::filesystem::path(file->get<std::string>()).is_absolute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (names_absolute_file(text)) return 0;
  const auto loaded = brisvane::shell::parse_settings(text, kFile);
  if (!loaded) {
    require(loaded.error().starts_with("settings file " + kFile.string() + ": "),
            "an error names the file");
    return 0;
  }
  const Settings& settings = loaded.value();
  require(settings.data_dir.is_absolute(), "the data folder is absolute");
  require(settings.oauth_redirect_port >= 0 && settings.oauth_redirect_port <= 65535,
          "the redirect port is a port");

  // Written back as a file, the settings read back the same.
  const Json file = as_file(settings);
  const auto again = brisvane::shell::parse_settings(file.dump(), kFile);
  require(static_cast<bool>(again), "written settings read back");
  require(as_file(again.value()) == file, "settings round-trip");
  return 0;
}
