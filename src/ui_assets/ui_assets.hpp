#pragma once

// The built page (index.html, its script bundle, style sheet and images), compiled into the
// program so the window and serve mode serve it from memory.

#include <optional>
#include <string_view>

namespace brisvane::ui_assets {

struct Asset {
  std::string_view content_type;  // e.g. "text/html; charset=utf-8"
  std::string_view bytes;
};

// `path` is the URL path ("/", "/index.html", "/assets/index.js"); "/" is index.html. Absent for
// anything that is not part of the built page.
std::optional<Asset> find(std::string_view path);

}  // namespace brisvane::ui_assets
