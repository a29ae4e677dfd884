#include <iostream>

#include "shell/hosts/gtk/desktop_shell.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"
#include "shell/program/page_config.hpp"
#include "shell/program/run_modes.hpp"

namespace brisvane::shell {

void prepare_desktop_process() {
  desktop::prepare_process_for_web_views();
}

int run_desktop(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
                const Settings& settings) {
  desktop::DesktopOptions options;
  options.data_dir = settings.data_dir;
  options.page_config_script = page_config_script(settings);
  auto shell = desktop::DesktopShell::create(std::move(options));
  if (!shell) {
    std::cerr << "brisvane: running the application failed: " << shell.error() << "\n";
    return 1;
  }
  window.attach(&shell.value()->window_control());
  asset_urls.attach(&desktop::art_file_url);
  const int code = shell.value()->run(bridge);
  asset_urls.attach(nullptr);
  window.attach(nullptr);
  return code;
}

}  // namespace brisvane::shell
