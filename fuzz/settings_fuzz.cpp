// The settings file: a JSON object the user (or whoever can write the file) gives.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "shell/program/settings.hpp"
#include "util/json_read.hpp"

using brisvane::fuzz::require;
using brisvane::shell::Settings;
using brisvane::shell::SettingsKey;
using brisvane::util::Json;

namespace {

// A folder that does not exist, so a relative certificate file never reads anything.
const std::filesystem::path kFile = "/nonexistent-brisvane-fuzz/settings.json";

// The settings written as a settings file would give them.
Json as_file(const Settings& settings) {
  Json file = Json::object();
  for (const SettingsKey& key : brisvane::shell::settings_keys()) {
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member), std::filesystem::path Settings::*>) {
            file[std::string(key.name)] = (settings.*member).string();
          } else {
            file[std::string(key.name)] = settings.*member;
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
