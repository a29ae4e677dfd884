#pragma once

// The webview library (libwebview.dll, shipped beside the program), loaded at run time: a C
// interface over the system's web view (WebView2) with its own loader of the web-view runtime.
// Only the functions the window uses are looked up.

#include <memory>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace brisvane::shell::win {

using webview_t = void*;

struct WebviewVersion {
  unsigned major = 0, minor = 0, patch = 0;
  char version_number[32];
  char pre_release[48];
  char build_metadata[48];
};

struct WebviewApi {
  webview_t (*create)(int debug, void* window) = nullptr;
  int (*destroy)(webview_t) = nullptr;
  int (*run)(webview_t) = nullptr;
  int (*terminate)(webview_t) = nullptr;
  int (*dispatch)(webview_t, void (*fn)(webview_t, void*), void* arg) = nullptr;
  void* (*get_window)(webview_t) = nullptr;
  int (*navigate)(webview_t, const char* url) = nullptr;
  int (*init)(webview_t, const char* js) = nullptr;
  int (*eval)(webview_t, const char* js) = nullptr;
  int (*bind)(webview_t, const char* name, void (*fn)(const char* id, const char* req, void* arg),
              void* arg) = nullptr;
  int (*return_)(webview_t, const char* id, int status, const char* result) = nullptr;
  int (*set_size)(webview_t, int width, int height, int hints) = nullptr;
  const WebviewVersion* (*version)() = nullptr;
  // Optional: null where the library lacks it. `kind` is one of the kinds below.
  void* (*get_native_handle)(webview_t, int kind) = nullptr;
};

// webview_native_handle_kind_t: the browser controller is the runtime's ICoreWebView2Controller.
constexpr int kNativeHandleBrowserController = 2;

class WebviewLibrary {
 public:
  // Loads the DLL from `path` (the program's own folder, never the search path). Fails with the
  // reason when the file is missing or lacks one of the functions.
  static util::Result<std::shared_ptr<WebviewLibrary>, std::string> load(const std::wstring& path);
  ~WebviewLibrary();

  const WebviewApi& api() const { return api_; }
  // "0.12.0" and the like.
  std::string version() const;

 private:
  WebviewLibrary() = default;
  void* module_ = nullptr;
  WebviewApi api_;
};

// libwebview.dll beside the running program.
std::wstring bundled_webview_path();

}  // namespace brisvane::shell::win
