// Loaded into the window's web process. When the system warns that memory is low, the program
// sends the page the message kReliefMessage; this module then
//   1. tells the page (the window event kPressureEvent, handled synchronously), so it lets go of
//      what it keeps only for speed, such as the champion picker's hidden grid;
//   2. runs WebKit's own critical memory release at once: a full collection of script objects,
//      compiled code thrown away, caches emptied and the allocator's free pages returned. That is
//      what WebKit does by itself only above the memory limit it was given, which a window of this
//      size never reaches, so what the page let go would otherwise stay with the process.
//   3. runs the release once more a few seconds later: part of what was let go is freed only on
//      later turns of the web process's loop, and its pages would otherwise stay with it (about
//      2 MB after the picker has been used).
// It replies whether WebKit's release ran; when this WebKit lacks it, the script engine is only
// asked to collect soon.

#include <dlfcn.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

#include "shell/hosts/gtk/web_memory/web_memory_protocol.hpp"

namespace {

using namespace brisvane::shell::desktop::web_memory;

// WebKit's memory-pressure handler is not public API. It is found by name when the message
// arrives, so a WebKit that renamed or changed it still loads this module and falls back.
using HandlerSingleton = void* (*)();
using HandlerRelease = void (*)(void* handler, bool critical, bool synchronous);
constexpr const char* kHandlerSingleton = "_ZN3WTF21MemoryPressureHandler9singletonEv";
constexpr const char* kHandlerRelease =
    "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE";

constexpr guint kSecondReleaseSeconds = 3;
// The pending second release, if any: warnings that come close together share one.
guint second_release = 0;

bool run_webkit_release() {
  auto singleton = reinterpret_cast<HandlerSingleton>(dlsym(RTLD_DEFAULT, kHandlerSingleton));
  auto release = reinterpret_cast<HandlerRelease>(dlsym(RTLD_DEFAULT, kHandlerRelease));
  if (singleton == nullptr || release == nullptr) return false;
  release(singleton(), true, true);
  // WebKit trims C's heap only when its own allocator is off; fonts, shaping and the cairo
  // surfaces live there, and what they freed would otherwise stay with the process.
  malloc_trim(0);
  return true;
}

gboolean run_second_release(gpointer) {
  second_release = 0;
  run_webkit_release();
  return G_SOURCE_REMOVE;
}

void tell_page(WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context(frame);
  const std::string script =
      std::string("window.dispatchEvent(new Event('") + kPressureEvent + "'));";
  JSCValue* result = jsc_context_evaluate(context, script.c_str(), -1);
  if (result != nullptr) g_object_unref(result);
  g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kReliefMessage) != 0) return FALSE;
  // The 4.1 API reaches a page's frame at a message's arrival only through this call.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  tell_page(frame);
  const bool full = run_webkit_release();
  if (!full) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGarbageCollect(webkit_frame_get_javascript_global_context(frame));
    G_GNUC_END_IGNORE_DEPRECATIONS
  } else if (second_release == 0) {
    second_release = g_timeout_add_seconds(kSecondReleaseSeconds, run_second_release, nullptr);
  }
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kReliefMessage, g_variant_new_boolean(full)));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
