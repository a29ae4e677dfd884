#pragma once

// The bridge's transport in the window: the page's calls arrive as "bridge" script messages with
// a reply, and the events reach the page as scripts evaluated in it.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge/bridge.hpp"
#include "shell/hosts/gtk/main_thread.hpp"

namespace brisvane::shell::desktop {

// Hands the page's "bridge" messages to `bridge` and its answers back, from construction to
// destruction (both on the main thread). An answer may come on any thread; it is delivered on
// the main thread.
class ScriptBridge {
 public:
  ScriptBridge(WebKitUserContentManager* content_manager, std::shared_ptr<MainThread> main,
               Bridge& bridge);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

 private:
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, ScriptBridge* self);

  WebKitUserContentManager* content_manager_;
  std::shared_ptr<MainThread> main_;
  Bridge& bridge_;
  gulong message_handler_ = 0;
};

// Main thread. Runs `script` in the page; `done` learns whether it evaluated to true.
void evaluate_in_page(WebKitWebView* view, const std::string& script,
                      std::function<void(bool)> done);

}  // namespace brisvane::shell::desktop
