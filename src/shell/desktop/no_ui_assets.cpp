// Linked only while the build has no embedded page: the window then serves nothing and shows its
// background colour.
#include "ui_assets/ui_assets.hpp"

namespace brisvane::ui_assets {

std::optional<Asset> find(std::string_view) {
  return std::nullopt;
}

}  // namespace brisvane::ui_assets
