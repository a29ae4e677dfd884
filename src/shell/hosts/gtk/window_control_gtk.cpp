#include "shell/hosts/gtk/window_control_gtk.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/autostart.hpp"
#include "platform/helper_environment.hpp"

namespace brisvane::shell::desktop {

void GtkWindowControl::minimize() {
  with_window([](GtkWindow* w) { gtk_window_iconify(w); });
}

void GtkWindowControl::maximize() {
  with_window([](GtkWindow* w) { gtk_window_maximize(w); });
}

void GtkWindowControl::unmaximize() {
  with_window([](GtkWindow* w) { gtk_window_unmaximize(w); });
}

void GtkWindowControl::toggle_maximize() {
  with_window([](GtkWindow* w) {
    if (gtk_window_is_maximized(w)) {
      gtk_window_unmaximize(w);
    } else {
      gtk_window_maximize(w);
    }
  });
}

bool GtkWindowControl::is_maximized() {
  bool maximized = false;
  with_window([&](GtkWindow* w) { maximized = gtk_window_is_maximized(w); });
  return maximized;
}

void GtkWindowControl::close() {
  with_window([](GtkWindow* w) { gtk_window_close(w); });
}

void GtkWindowControl::start_dragging() {
  with_window([](GtkWindow* w) {
    // The page asks on a mouse-down in its title bar; the drag starts from where the pointer is
    // now, with the primary button held.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  });
}

WindowResult GtkWindowControl::hide() {
  bool found = false;
  bool tray = false;
  main_->run_and_wait([&] {
    if (window_ == nullptr) return;
    found = true;
    // Without an icon in a tray nothing could show the window again.
    tray = tray_shown_ && tray_shown_();
    if (!tray) return;
    // Window managers place a re-mapped window anew, so the place is taken now and given back in
    // show().
    if (gtk_widget_get_visible(GTK_WIDGET(window_))) {
      Placement placement{};
      gtk_window_get_position(window_, &placement.x, &placement.y);
      gtk_window_get_size(window_, &placement.width, &placement.height);
      before_hiding_ = placement;
    }
    gtk_widget_hide(GTK_WIDGET(window_));
  });
  if (!found) return WindowResult::failure("Main window was not found.");
  if (!tray) {
    return WindowResult::failure(
        "No tray icon is showing on this desktop, so the window was not hidden.");
  }
  return Done{};
}

void GtkWindowControl::show() {
  with_window([this](GtkWindow* w) {
    const bool was_hidden = !gtk_widget_get_visible(GTK_WIDGET(w));
    if (was_hidden && before_hiding_) {
      // Set before mapping so the window appears in place, and again after, for window managers
      // that place on map regardless.
      gtk_window_move(w, before_hiding_->x, before_hiding_->y);
      gtk_window_resize(w, before_hiding_->width, before_hiding_->height);
    }
    gtk_widget_show(GTK_WIDGET(w));
    gtk_window_deiconify(w);
    if (was_hidden && before_hiding_) gtk_window_move(w, before_hiding_->x, before_hiding_->y);
    gtk_window_present(w);
  });
}

void GtkWindowControl::exit_process(int code) {
  end({.code = code, .restart = false});
}

void GtkWindowControl::restart_process() {
  end({.code = 0, .restart = true});
}

void GtkWindowControl::end(Ending ending) {
  // Posted even on the main thread: the caller may be a handler of the very web view that
  // destroying the window takes down.
  main_->post([this, ending] {
    if (!ending_) ending_ = ending;
    // Destroying the window ends the loop (the shell's destroy handler); once it is gone the
    // loop is ending already.
    if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  });
  // The loop ends, the window closes and the page's storage is flushed within a bound, or the
  // process ends at once: a stuck shutdown must not keep a program the player quit alive. Off the
  // main thread the caller waits for it, expecting the process to be ending when this returns;
  // on it, a watcher does, as the loop can only end once the caller has returned.
  auto watch = [main = main_, ending] {
    if (main->wait_stopped(kEndLimit)) return;
    std::fprintf(stderr, "brisvane: the window did not close in time; ending at once\n");
    std::fflush(nullptr);
    if (ending.restart) exec_program_again();
    std::_Exit(ending.code);
  };
  if (main_->is_current()) {
    std::thread(std::move(watch)).detach();
  } else {
    watch();
  }
}

void exec_program_again() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < raw.size();) {
    const std::size_t end = raw.find('\0', start);
    const std::size_t stop = end == std::string::npos ? raw.size() : end;
    args.emplace_back(raw.substr(start, stop - start));
    start = stop + 1;
  }
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // The installed program's path rather than /proc/self/exe, which after an upgrade is still the
  // old program.
  const auto program = platform::current_executable();
  // Without the options set for WebKit's helpers: the new program sets them again itself, and
  // inherited they would look like the user's to it, so it would hand them to every program it
  // starts.
  platform::ProgramEnvironment environment;
  if (!args.empty()) {
    execve(program ? program.value().c_str() : "/proc/self/exe", argv.data(),
           environment.entries());
  }
  std::fprintf(stderr, "brisvane: restart failed: %s\n", std::strerror(errno));
}

}  // namespace brisvane::shell::desktop
