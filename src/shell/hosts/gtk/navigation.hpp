#pragma once

// Where the window's view may go: only to the page's own addresses. A link to the page's own blob
// is a file the page made for the user, saved to the download folder; everything else is refused.

#include <webkit2/webkit2.h>

#include "shell/hosts/gtk/desktop_shell.hpp"

namespace brisvane::shell::desktop {

// Decides every navigation and new window of `view`; a refused one is told to
// options.navigation_refused. `options` must outlive the view.
void keep_view_on_page(WebKitWebView* view, const DesktopOptions& options);

// Saves the page's own files into options.downloads_dir under a name that stays inside it and
// overwrites nothing, and cancels every other download. `options` must outlive the context.
void save_page_downloads(WebKitWebContext* context, const DesktopOptions& options);

}  // namespace brisvane::shell::desktop
