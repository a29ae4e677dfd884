#pragma once

// The page's own addresses in the window: brisvane://app/ serves the page's files and
// brisvane-art://cache/ the icons of the champion cache, and nothing else of the file system.

#include <webkit2/webkit2.h>

#include "shell/hosts/gtk/desktop_shell.hpp"

namespace brisvane::shell::desktop {

// Registers both schemes on `context`, as secure (or the page's icons would count as mixed
// content). They serve options.assets and the cache under options.data_dir; `options` must
// outlive the context.
void register_page_schemes(WebKitWebContext* context, const DesktopOptions& options);

}  // namespace brisvane::shell::desktop
