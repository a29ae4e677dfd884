#include "shell/hosts/gtk/navigation.hpp"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "shell/hosts/gtk/guarded.hpp"
#include "shell/hosts/gtk/page_download.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"

namespace brisvane::shell::desktop {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, const DesktopOptions* options) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  bool decided = false;
  guarded("deciding on a navigation", [&] {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri != nullptr ? uri : "";
    const bool navigation = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION;
    const bool allowed = navigation && (is_app_address(target) || is_page_blob(target));
    if (allowed && is_page_blob(target)) {
      // A file the page made for the user (a download link to its own blob).
      webkit_policy_decision_download(decision);
    } else if (allowed) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    decided = true;
    if (!allowed) options->navigation_refused(target);
  });
  // Undecided after a failure: refused, as anything not known to be the page is.
  if (!decided) webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested,
                               const DesktopOptions* options) {
  bool decided = false;
  guarded("choosing where a download goes", [&] {
    std::error_code error;
    std::filesystem::create_directories(options->downloads_dir, error);
    const std::filesystem::path target =
        download_destination(options->downloads_dir, suggested != nullptr ? suggested : "");
    gchar* target_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (target_uri == nullptr) return;
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, target_uri);
    g_free(target_uri);
    decided = true;
  });
  if (!decided) webkit_download_cancel(download);
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  const char* uri = webkit_download_get_destination(download);
  std::fprintf(stderr, "brisvane: could not save %s: %s\n", uri != nullptr ? uri : "a download",
               error != nullptr ? error->message : "unknown error");
}

// Only the page's own files are saved; they go to the download folder under a name that
// stays inside it and overwrites nothing.
void on_download_started(WebKitWebContext*, WebKitDownload* download,
                         const DesktopOptions* options) {
  guarded("starting a download", [&] {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (uri == nullptr || !is_page_blob(uri)) {
      webkit_download_cancel(download);
      return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination),
                     const_cast<DesktopOptions*>(options));
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  });
}

}  // namespace

void keep_view_on_page(WebKitWebView* view, const DesktopOptions& options) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                   const_cast<DesktopOptions*>(&options));
}

void save_page_downloads(WebKitWebContext* context, const DesktopOptions& options) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started),
                   const_cast<DesktopOptions*>(&options));
}

}  // namespace brisvane::shell::desktop
