#include <iostream>

#include "platform/url_opener.hpp"
#include "shell/hosts/windows/desktop_window.hpp"
#include "shell/program/page_config.hpp"
#include "shell/program/run_modes.hpp"

namespace brisvane::shell {
namespace {

// Serve mode, its address handed to the default browser.
int run_in_browser(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
                   const Settings& settings) {
  return run_serve(bridge, window, asset_urls, settings, CommandLine{},
                   [](const std::string& address) {
                     auto opened = platform::open_url(address);
                     if (!opened) {
                       std::cerr << "brisvane: the browser could not be opened (" << opened.error()
                                 << "); open the address above yourself\n";
                     }
                   });
}

}  // namespace

// The web view's processes take nothing from this one's environment that needs setting.
void prepare_desktop_process() {}

int run_desktop(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
                const Settings& settings) {
  auto shown = run_desktop_window(bridge, window, asset_urls,
                                  {page_config_script(settings), settings.data_dir});
  if (shown) return shown.value();
  std::cerr << "brisvane: " << shown.error()
            << "; opening Brisvane in the default browser instead\n";
  return run_in_browser(bridge, window, asset_urls, settings);
}

}  // namespace brisvane::shell
