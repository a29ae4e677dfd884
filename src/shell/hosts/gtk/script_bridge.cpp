#include "shell/hosts/gtk/script_bridge.hpp"

#include <utility>

#include "shell/hosts/gtk/guarded.hpp"

namespace brisvane::shell::desktop {
namespace {

// An answer for the page that may be given on any thread; the WebKit objects it holds are only
// touched and released on the main thread.
class PendingReply {
 public:
  PendingReply(std::shared_ptr<MainThread> main, WebKitScriptMessageReply* reply,
               JSCContext* context)
      : main_(std::move(main)),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (main_->is_current()) {
      release();
    } else {
      main_->post(release);
    }
  }

  // Main thread; the first of answer and fail counts.
  void answer(const std::string& answer_message) {
    if (answered_) return;
    answered_ = true;
    JSCValue* value = jsc_value_new_from_json(context_, answer_message.c_str());
    if (value == nullptr) {
      webkit_script_message_reply_return_error_message(reply_, "The answer was not JSON.");
      return;
    }
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

  // Main thread: the page's call is rejected with `text`.
  void fail(const char* text) {
    if (answered_) return;
    answered_ = true;
    webkit_script_message_reply_return_error_message(reply_, text);
  }

 private:
  std::shared_ptr<MainThread> main_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

}  // namespace

ScriptBridge::ScriptBridge(WebKitUserContentManager* content_manager,
                           std::shared_ptr<MainThread> main, Bridge& bridge)
    : content_manager_(content_manager), main_(std::move(main)), bridge_(bridge) {
  // The signal first, then the handler, so that no message can arrive unanswered.
  message_handler_ =
      g_signal_connect(content_manager_, "script-message-with-reply-received::bridge",
                       G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, "bridge",
                                                                         nullptr);
}

ScriptBridge::~ScriptBridge() {
  g_signal_handler_disconnect(content_manager_, message_handler_);
  webkit_user_content_manager_unregister_script_message_handler(content_manager_, "bridge");
}

gboolean ScriptBridge::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                         WebKitScriptMessageReply* reply, ScriptBridge* self) {
  std::shared_ptr<PendingReply> pending;
  const bool handled = guarded("a message from the page", false, [&] {
    gchar* json = jsc_value_to_json(value, 0);
    const std::string message = json != nullptr ? json : "";
    g_free(json);
    pending = std::make_shared<PendingReply>(self->main_, reply, jsc_value_get_context(value));
    self->bridge_.handle(message, [main = self->main_, pending](std::string answer) mutable {
      // Moved, not copied, so the last reference is dropped on the main thread.
      main->post(
          [pending = std::move(pending), answer = std::move(answer)] { pending->answer(answer); });
    });
    return true;
  });
  if (handled) return TRUE;
  // The page's call is rejected rather than left waiting for an answer that will not come.
  if (pending) {
    pending->fail("The message could not be handled.");
  } else {
    webkit_script_message_reply_return_error_message(reply, "The message could not be handled.");
  }
  return TRUE;
}

void evaluate_in_page(WebKitWebView* view, const std::string& script,
                      std::function<void(bool)> done) {
  auto* pending = new std::function<void(bool)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> done(
            static_cast<std::function<void(bool)>*>(data));
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        const bool delivered = value != nullptr && jsc_value_to_boolean(value);
        if (value != nullptr) g_object_unref(value);
        guarded("delivering events to the page", [&] { (*done)(delivered); });
      },
      pending);
}

}  // namespace brisvane::shell::desktop
