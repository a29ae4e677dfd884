#include "shell/hosts/gtk/storage_flush.hpp"

#include <memory>

namespace brisvane::shell::desktop {
namespace {

// How long the window's end waits for the page's last stored values to reach the disk.
constexpr guint kStorageFlushLimitMs = 5000;

}  // namespace

void flush_page_storage(WebKitWebView* view, WebKitWebContext* context) {
  bool gave_up = false;
  const guint timer = g_timeout_add(
      kStorageFlushLimitMs,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &gave_up);
  // Each flag is shared with its callback, which may come after the wait has given up.
  const auto wait_for = [&gave_up](const std::shared_ptr<bool>& finished) {
    while (!*finished && !gave_up) g_main_context_iteration(nullptr, TRUE);
  };
  if (view != nullptr) {
    auto* done = new std::shared_ptr<bool>(std::make_shared<bool>(false));
    std::shared_ptr<bool> answered = *done;
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer flag) {
          std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(flag));
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                           result, nullptr)) {
            g_object_unref(value);
          }
          **done = true;
        },
        done);
    wait_for(answered);
  }
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  auto* done = new std::shared_ptr<bool>(std::make_shared<bool>(false));
  std::shared_ptr<bool> finished = *done;
  webkit_website_data_manager_fetch(
      data, WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer flag) {
        std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(flag));
        GList* found = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                                result, nullptr);
        g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        **done = true;
      },
      done);
  wait_for(finished);
  if (!gave_up) g_source_remove(timer);
}

}  // namespace brisvane::shell::desktop
