#include "shell/bridge/asset_urls.hpp"

namespace brisvane::shell {

void AssetUrls::attach(Rule rule) {
  std::lock_guard lock(mutex_);
  rule_ = std::move(rule);
}

std::optional<std::string> AssetUrls::file_url(std::string_view path) const {
  std::lock_guard lock(mutex_);
  if (!rule_) return std::nullopt;
  return rule_(path);
}

}  // namespace brisvane::shell
