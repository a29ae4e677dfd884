#include "shell/hosts/gtk/virtual_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace brisvane::shell::desktop {

namespace {

bool has_window_manager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

bool has_tray_host(Display* display) {
  const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  return XGetSelectionOwner(display, tray) != None;
}

}  // namespace

std::string wait_for_virtual_desktop(std::chrono::milliseconds limit, TrayHost tray) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return "no X display: run through run-under-xvfb.sh";
  const bool want_tray = tray == TrayHost::running;
  const auto end = std::chrono::steady_clock::now() + limit;
  bool wm = false, tray_ready = false;
  while (!(wm = has_window_manager(display)) ||
         !(tray_ready = has_tray_host(display) == want_tray)) {
    if (std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
  if (!wm) return "no window manager on the display";
  if (!tray_ready)
    return want_tray ? "no tray host on the display" : "a tray host is on the display";
  return "";
}

}  // namespace brisvane::shell::desktop
