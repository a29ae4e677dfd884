#include "shell/hosts/gtk/web_context.hpp"

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "platform/helper_environment.hpp"
#include "shell/hosts/gtk/desktop_shell.hpp"
#include "shell/hosts/gtk/web_memory/web_memory_protocol.hpp"

namespace brisvane::shell::desktop {
namespace {

// How the web process keeps its memory in check while the window stays open for hours: it measures
// itself every kMemoryPollSeconds, releases what it can spare (caches, collected script objects)
// above kConservativeFraction of kMemoryLimitMb and everything it can above kStrictFraction. It is
// never killed for its size (kill fraction 0): a page lost in the middle of a champion select
// would be worse than a large process. The idle page sits well below the first threshold.
constexpr unsigned kMemoryLimitMb = 400;
constexpr double kConservativeFraction = 0.3;
constexpr double kStrictFraction = 0.5;
constexpr double kMemoryPollSeconds = 30;

// The web process paints through buffers of a megabyte and more that live for a frame (a blurred
// backdrop, a layer), and C's allocator raises the size it serves from separate mappings to the
// largest such block freed: later ones then come from its heap, where what they leave behind
// stays with the process for good (the window grew by about 12 MB over twenty openings of the
// champion picker). A fixed threshold keeps every block over it in a mapping of its own that is
// returned when freed.
constexpr const char* kMallocMmapThresholdBytes = "131072";

// The page's script is short handlers for clicks and the client's events, which the script
// engine's interpreter runs fast enough (the page still takes some 45,000 events a second, and
// the bridge's round trip is unchanged). Its compilers would cost the web process about 11 MB more
// at idle, and the code pages they touch stay with it after every release. Running no generated
// code also leaves less to attack in a process that shows other players' names and data.
constexpr const char* kScriptEngineJit = "false";

std::filesystem::path web_memory_module_dir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.parent_path() / web_memory::kModuleDirFromProgram;
}

void on_relieved(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  bool released = false;
  if (reply != nullptr) {
    GVariant* answer = webkit_user_message_get_parameters(reply);
    released = answer != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE_BOOLEAN) &&
               g_variant_get_boolean(answer);
    if (!released) {
      std::fprintf(stderr,
                   "brisvane: this WebKit has no memory release to call; the page's script "
                   "engine was only asked to collect\n");
    }
    g_object_unref(reply);
  } else {
    std::fprintf(stderr, "brisvane: the web process did not release memory: %s\n", error->message);
    g_error_free(error);
  }
  if (*done) (*done)(released);
}

}  // namespace

WebKitWebContext* new_web_context(const std::filesystem::path& data_dir) {
  const std::string storage = (data_dir / "webview").string();
  const std::string cache = (data_dir / "webview" / "cache").string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kMemoryLimitMb);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, kStrictFraction);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, kConservativeFraction);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  WebKitWebContext* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  // One page from memory and nothing browsed: no memory cache of earlier pages or resources.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The web process's own module, for releasing memory on the system's low-memory warning.
  const std::string modules = web_memory_module_dir().string();
  webkit_web_context_set_web_extensions_directory(context, modules.c_str());
  return context;
}

void relieve_web_process(WebKitWebView* view, std::function<void(bool released)> done) {
  auto* pending = new std::function<void(bool)>(std::move(done));
  webkit_web_view_send_message_to_page(view,
                                       webkit_user_message_new(web_memory::kReliefMessage, nullptr),
                                       nullptr, &on_relieved, pending);
  malloc_trim(0);
}

void prepare_process_for_web_views() {
  // WebKit's helper processes read both when each starts, from the environment they inherit.
  platform::set_for_helpers("MALLOC_MMAP_THRESHOLD_", kMallocMmapThresholdBytes);
  platform::set_for_helpers("JSC_useJIT", kScriptEngineJit);
}

}  // namespace brisvane::shell::desktop
