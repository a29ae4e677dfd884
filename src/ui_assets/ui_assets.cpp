#include "ui_assets/ui_assets.hpp"

#include <algorithm>

#include "ui_assets/embedded_files.hpp"

namespace brisvane::ui_assets {

std::optional<Asset> find(std::string_view path) {
  // Lookup is an exact match in a fixed table, so no path (with "..", "//" or anything else) can
  // reach beyond the built page.
  if (path.empty() || path == "/") path = "/index.html";
  const auto* begin = detail::kEmbeddedFiles;
  const auto* end = begin + detail::kEmbeddedFileCount;
  const auto* it =
      std::lower_bound(begin, end, path, [](const detail::EmbeddedFile& f, std::string_view p) {
        return std::string_view(f.url_path) < p;
      });
  if (it == end || std::string_view(it->url_path) != path) return std::nullopt;
  return Asset{it->content_type, std::string_view(it->data, it->size)};
}

}  // namespace brisvane::ui_assets
