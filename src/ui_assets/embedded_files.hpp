#pragma once

// The table the generated source defines: every built file, sorted by URL path.

#include <cstddef>

namespace brisvane::ui_assets::detail {

struct EmbeddedFile {
  const char* url_path;
  const char* content_type;
  const char* data;
  std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace brisvane::ui_assets::detail
