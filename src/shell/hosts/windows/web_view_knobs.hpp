#pragma once

// What the Windows window asks of the web view beyond showing the page: less memory while it
// sits in the tray, and the page loaded again (with the GTK window's back-off) when the web
// process that drew it dies. Both go through the runtime's browser controller; where there is
// none (no WebView2 runtime, a webview library without the way to it) or the runtime is too old
// for an interface, that knob does nothing and says so once.

#include <chrono>
#include <functional>
#include <string>

#include "shell/hosts/reload_backoff.hpp"

namespace brisvane::shell::win {

namespace webview2 {
struct CoreWebView2;
struct CoreWebView2_19;
struct CoreWebView2Controller;
struct ProcessFailedEventHandler;
}  // namespace webview2

// What the window does about one of the runtime's process failures (the values of
// COREWEBVIEW2_PROCESS_FAILED_KIND).
enum class AfterProcessFailure {
  kReload,       // the page's own web process exited or hangs: load the page again
  kWebViewGone,  // the runtime's browser process ended, and the web view with it
  kNothing,      // a helper process (a frame's, the GPU's, ...) the runtime restarts itself
};
AfterProcessFailure after_process_failure(int kind);

class WebViewKnobs {
 public:
  using Log = std::function<void(const std::string& line)>;
  // Asks for reload_due() to be called after `wait`, on the window's thread.
  using ScheduleReload = std::function<void(std::chrono::milliseconds wait)>;
  using Reload = std::function<void()>;

  // `controller` is the web view's ICoreWebView2Controller as the webview library gives it
  // (borrowed, or null where there is none).
  WebViewKnobs(void* controller, ScheduleReload schedule_reload, Reload reload, Log log);
  ~WebViewKnobs();
  WebViewKnobs(const WebViewKnobs&) = delete;
  WebViewKnobs& operator=(const WebViewKnobs&) = delete;

  // The window went to the tray (true) or came back (false).
  void set_hidden(bool hidden);
  // The runtime reported a failed process of this kind.
  void process_failed(int kind);
  // The wait asked for by the last failure is over.
  void reload_due();

 private:
  webview2::CoreWebView2Controller* controller_ = nullptr;
  webview2::CoreWebView2* core_ = nullptr;
  webview2::CoreWebView2_19* memory_ = nullptr;
  webview2::ProcessFailedEventHandler* failure_handler_ = nullptr;
  long long failure_token_ = 0;
  bool low_memory_ = false;
  bool reload_pending_ = false;
  bool told_gone_ = false;
  ReloadBackoff backoff_;
  ScheduleReload schedule_reload_;
  Reload reload_;
  Log log_;
};

}  // namespace brisvane::shell::win
