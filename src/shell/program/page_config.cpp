#include "shell/program/page_config.hpp"

#include <nlohmann/json.hpp>

namespace brisvane::shell {

std::string page_config_script(const Settings& settings, bool installs_updates) {
  const nlohmann::json config = {
      {"ddragon_base_url", settings.ddragon_base_url},
      {"asset_mirror_base_url", settings.asset_mirror_base_url},
      {"wiki_base_url", settings.wiki_base_url},
      {"build_stats_base_url", settings.build_stats_base_url},
      {"build_stats_name", settings.build_stats_name},
      {"patch_notes_base_url", settings.patch_notes_base_url},
      {"download_page_url", settings.download_page_url},
      {"docstore_base_url", settings.docstore_base_url},
      {"project_id", settings.project_id},
      // The page reads the announcement straight from the document store, which wants the
      // project's public web API key as a query parameter.
      {"web_api_key", settings.web_api_key},
      {"installs_updates", installs_updates},
  };
  const std::string json = config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Serve mode inlines the script into index.html, where "</script>" or "<!--" inside a value
  // would end the element early. "<" only ever occurs inside JSON strings, so its escape keeps
  // the value identical for the script.
  std::string escaped;
  escaped.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      escaped += "\\u003c";
    } else {
      escaped += c;
    }
  }
  return "window.__BRISVANE_CONFIG__ = " + escaped + ";";
}

}  // namespace brisvane::shell
