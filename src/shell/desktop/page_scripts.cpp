#include "shell/desktop/page_scripts.hpp"

#include "util/json_read.hpp"

namespace brisvane::shell::desktop {

std::string event_delivery_script(const std::vector<std::string>& event_messages) {
  util::Json batch = util::Json::array();
  for (const auto& message : event_messages) {
    if (auto value = util::parse_json(message)) batch.push_back(std::move(*value));
  }
  // ASCII-only output keeps U+2028/U+2029 and invalid UTF-8 out of the script text; invalid
  // bytes are replaced rather than thrown on.
  const std::string array = batch.dump(-1, ' ', true, util::Json::error_handler_t::replace);
  // True once handed over; false while the page has not defined its receiver yet. A throwing
  // listener must not cost the messages after it.
  return "(() => { const receive = window.__brisvaneReceive;"
         " if (typeof receive !== 'function') return false;"
         " for (const message of " +
         array +
         ") { try { receive(message); } catch (error) { console.error(error); } }"
         " return true; })();";
}

std::string_view external_link_script() {
  // Runs in the bubbling phase on window, after the page's own handlers, so a click the page has
  // handled (defaultPrevented) is left alone.
  return R"js((() => {
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find(
      (node) => node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement);
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    window.webkit.messageHandlers.bridge.postMessage(
      { id: 0, kind: 'shell', name: 'opener.open_url', args: { url: url.href } }).catch(() => {});
  });
})();)js";
}

bool is_app_address(std::string_view uri) {
  return uri.starts_with(kAppOrigin);
}

}  // namespace brisvane::shell::desktop
