#include "shell/hosts/gtk/page_scripts.hpp"

#include <algorithm>

#include "util/json_read.hpp"
#include "util/percent_encoding.hpp"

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

std::string art_file_url(std::string_view path_text) {
  std::string url(kArtOrigin);
  bool first = true;
  while (!path_text.empty() && path_text.front() == '/') path_text.remove_prefix(1);
  for (std::size_t start = 0; start <= path_text.size();) {
    const auto end = std::min(path_text.find('/', start), path_text.size());
    if (!first) url += '/';
    url += util::percent_encode_segment(path_text.substr(start, end - start));
    first = false;
    start = end + 1;
  }
  return url;
}

std::optional<std::string> art_file_path(std::string_view uri) {
  if (!uri.starts_with(kArtOrigin)) return std::nullopt;
  uri.remove_prefix(kArtOrigin.size());
  // Query and fragment are not part of the file's name.
  uri = uri.substr(0, uri.find_first_of("?#"));
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string path = "/";
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = hex(uri[i + 1]);
    const int low = hex(uri[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    // A NUL would cut the name short at the system call.
    if (byte == '\0') return std::nullopt;
    path += byte;
    i += 2;
  }
  return path;
}

bool is_app_address(std::string_view uri) {
  return uri.starts_with(kAppOrigin);
}

}  // namespace brisvane::shell::desktop
