#include "shell/hosts/windows/webview_library.hpp"

#include <windows.h>

#include "platform/autostart.hpp"
#include "platform/windows_text.hpp"

namespace brisvane::shell::win {

namespace {

template <typename F>
bool look_up(HMODULE module, const char* name, F& slot) {
  slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return slot != nullptr;
}

}  // namespace

util::Result<std::shared_ptr<WebviewLibrary>, std::string> WebviewLibrary::load(
    const std::wstring& path) {
  using Out = util::Result<std::shared_ptr<WebviewLibrary>, std::string>;
  // The folder of the DLL is searched for what it needs, never the current folder.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return Out::failure("the web view library " + platform::win::narrow(path) +
                        " could not be loaded: " + platform::win::error_text(GetLastError()));
  }
  std::shared_ptr<WebviewLibrary> library(new WebviewLibrary());
  library->module_ = module;
  WebviewApi& a = library->api_;
  const bool all =
      look_up(module, "webview_create", a.create) &&
      look_up(module, "webview_destroy", a.destroy) && look_up(module, "webview_run", a.run) &&
      look_up(module, "webview_terminate", a.terminate) &&
      look_up(module, "webview_dispatch", a.dispatch) &&
      look_up(module, "webview_get_window", a.get_window) &&
      look_up(module, "webview_navigate", a.navigate) && look_up(module, "webview_init", a.init) &&
      look_up(module, "webview_eval", a.eval) && look_up(module, "webview_bind", a.bind) &&
      look_up(module, "webview_return", a.return_) &&
      look_up(module, "webview_set_size", a.set_size) &&
      look_up(module, "webview_version", a.version);
  if (!all) {
    return Out::failure("the web view library " + platform::win::narrow(path) +
                        " lacks a function the window needs");
  }
  // The window's memory and crash knobs need it; the window works without.
  look_up(module, "webview_get_native_handle", a.get_native_handle);
  return library;
}

WebviewLibrary::~WebviewLibrary() {
  if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

std::string WebviewLibrary::version() const {
  const WebviewVersion* v = api_.version();
  if (v == nullptr) return {};
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
}

std::wstring bundled_webview_path() {
  auto program = platform::current_executable();
  if (!program) return L"libwebview.dll";
  return (program.value().parent_path() / L"libwebview.dll").wstring();
}

}  // namespace brisvane::shell::win
