#pragma once

// Turns a local file path into a URL the page can load. Only the transport the page runs on
// knows its URLs (a custom scheme in the window, a token-protected route in serve mode), and the
// dispatcher is built before either exists, so the transport attaches its rule once it runs.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::shell {

class AssetUrls {
 public:
  // Path text (forward slashes) -> URL. Called on command threads.
  using Rule = std::function<std::string(std::string_view path)>;

  // An empty rule detaches.
  void attach(Rule rule);
  // The URL of `path` under the attached rule; absent while no transport is attached.
  std::optional<std::string> file_url(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  Rule rule_;
};

}  // namespace brisvane::shell
