#pragma once

// The part of the settings the page needs, handed over before the page's own script runs.

#include <string>

#include "shell/program/settings.hpp"

namespace brisvane::shell {

// `window.__BRISVANE_CONFIG__ = {...};` holding ddragon_base_url, asset_mirror_base_url,
// wiki_base_url, build_stats_base_url, build_stats_name, patch_notes_base_url, download_page_url,
// docstore_base_url and project_id, and installs_updates: whether this build hands a downloaded
// and checked update to the system (serve mode does not). Safe to place inside an HTML <script>
// element: no value can close the element.
std::string page_config_script(const Settings& settings, bool installs_updates = true);

}  // namespace brisvane::shell
