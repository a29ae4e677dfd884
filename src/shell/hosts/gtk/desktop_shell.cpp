#include "shell/hosts/gtk/desktop_shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell/hosts/gtk/app_icon.hpp"
#include "shell/hosts/gtk/event_pump.hpp"
#include "shell/hosts/gtk/guarded.hpp"
#include "shell/hosts/gtk/main_thread.hpp"
#include "shell/hosts/gtk/navigation.hpp"
#include "shell/hosts/gtk/page_download.hpp"
#include "shell/hosts/gtk/page_schemes.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"
#include "shell/hosts/gtk/script_bridge.hpp"
#include "shell/hosts/gtk/storage_flush.hpp"
#include "shell/hosts/gtk/tray.hpp"
#include "shell/hosts/gtk/web_context.hpp"
#include "shell/hosts/gtk/window_control_gtk.hpp"
#include "shell/hosts/reload_backoff.hpp"
#include "util/json_read.hpp"

namespace brisvane::shell::desktop {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 780;
// #010A13, shown until the page paints its own background.
constexpr GdkRGBA kBackground{1.0 / 255, 10.0 / 255, 19.0 / 255, 1.0};
constexpr const char* kBackgroundCss = "window.brisvane-main { background-color: #010A13; }";

class GtkDesktopShell final : public DesktopShell {
 public:
  explicit GtkDesktopShell(DesktopOptions options)
      : options_(std::move(options)),
        main_(MainThread::create()),
        control_(std::make_unique<GtkWindowControl>(main_)) {
    if (!options_.assets) options_.assets = &ui_assets::find;
    if (options_.downloads_dir.empty()) options_.downloads_dir = user_download_folder();
    if (!options_.navigation_refused) {
      options_.navigation_refused = [](std::string_view uri) {
        std::fprintf(stderr, "brisvane: refused to open %.*s in the window\n",
                     static_cast<int>(uri.size()), uri.data());
      };
    }
  }

  ~GtkDesktopShell() override {
    main_->stop();
    if (pump_) pump_->stop();
    tray_.reset();
    if (memory_monitor_ != nullptr) {
      g_signal_handlers_disconnect_by_data(memory_monitor_, this);
      g_object_unref(memory_monitor_);
    }
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (content_manager_ != nullptr) g_object_unref(content_manager_);
    if (context_ != nullptr) g_object_unref(context_);
  }

  void build() {
    if (GList* icons = load_app_icon_list()) {
      gtk_window_set_default_icon_list(icons);
      g_list_free_full(icons, g_object_unref);
    }

    context_ = new_web_context(options_.data_dir);
    memory_monitor_ = g_memory_monitor_dup_default();
    if (memory_monitor_ != nullptr) {
      g_signal_connect(memory_monitor_, "low-memory-warning", G_CALLBACK(on_low_memory), this);
    }
    register_page_schemes(context_, options_);
    save_page_downloads(context_, options_);

    content_manager_ = webkit_user_content_manager_new();
    if (!options_.page_config_script.empty()) add_start_script(options_.page_config_script);
    add_start_script(std::string(external_link_script()));

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        // Software rendering without the compositor costs the web process about 80 MB less and
        // paints the page sooner; the page has no 3D or heavy animation that would need it.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                    "user-content-manager", content_manager_, "settings", settings,
                                    nullptr));
    g_object_unref(settings);
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view_), &kBackground);
    keep_view_on_page(WEBKIT_WEB_VIEW(view_), options_);
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(on_zoom_changed), nullptr);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "main");
    gtk_window_set_title(GTK_WINDOW(window_), "Brisvane");
    gtk_window_set_role(GTK_WINDOW(window_), "main");
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    GdkGeometry hints{};
    hints.min_width = kWidth;
    hints.min_height = kHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    paint_background();
    gtk_container_add(GTK_CONTAINER(window_), view_);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    control_->attach(GTK_WINDOW(window_));

    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    tray_ = Tray::create(
        {.show = [this] { guarded("the tray's Show", [this] { control_->show(); }); },
         .quit = [this] { guarded("the tray's Quit", [this] { control_->exit_process(0); }); }});
    control_->attach_tray([this] { return tray_ && tray_->is_shown(); });
  }

  WindowControl& window_control() override { return *control_; }

  void relieve_memory_pressure(std::function<void(bool released)> done) override {
    main_->post([this, done = std::move(done)]() mutable { relieve(std::move(done)); });
  }

  int run(Bridge& bridge) override {
    bridge_ = &bridge;
    pump_ = EventPump::create(
        main_, [this](const std::string& script, auto done) { evaluate(script, std::move(done)); });
    const std::uint64_t listener =
        bridge.add_listener([pump = pump_](const std::string& message) { pump->push(message); });

    std::optional<ScriptBridge> script_bridge(std::in_place, content_manager_, main_, bridge);

    loop_ = g_main_loop_new(nullptr, FALSE);
    if (window_ != nullptr) {
      gtk_widget_show_all(window_);
      const std::string index(kAppIndex);
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), index.c_str());
      g_main_loop_run(loop_);
    }
    g_main_loop_unref(loop_);
    loop_ = nullptr;

    flush_page_storage(view_ != nullptr ? WEBKIT_WEB_VIEW(view_) : nullptr, context_);
    bridge.remove_listener(listener);
    pump_->stop();
    main_->stop();
    script_bridge.reset();
    bridge_ = nullptr;

    const auto ending = control_->ending();
    if (ending && ending->restart) {
      exec_program_again();
      return 1;
    }
    return ending ? ending->code : 0;
  }

 private:
  // Main thread. The page's web process answers once the page and WebKit have released what they
  // can; the program's own heap returns its free pages meanwhile.
  void relieve(std::function<void(bool released)> done) {
    if (view_ == nullptr) {
      if (done) done(false);
      return;
    }
    relieve_web_process(WEBKIT_WEB_VIEW(view_), std::move(done));
  }

  static void on_low_memory(GMemoryMonitor*, GMemoryMonitorWarningLevel, GtkDesktopShell* self) {
    guarded("the low-memory warning", [self] { self->relieve({}); });
  }

  void add_start_script(const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager_, script);
    webkit_user_script_unref(script);
  }

  void paint_background() {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kBackgroundCss, -1, nullptr);
    GtkStyleContext* style = gtk_widget_get_style_context(window_);
    gtk_style_context_add_class(style, "brisvane-main");
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  void evaluate(const std::string& script, std::function<void(bool)> done) {
    if (view_ == nullptr) return;
    evaluate_in_page(WEBKIT_WEB_VIEW(view_), script, std::move(done));
  }

  // No zoom from keys, wheel or gestures: the page is laid out for one scale.
  static void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer) {
    if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
  }

  // The page is gone with its web process, and the window would stay blank: load it again,
  // soon, unless it keeps dying as soon as it loads.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        GtkDesktopShell* self) {
    guarded("reloading the page", [&] { self->reload_after(reason); });
  }

  void reload_after(WebKitWebProcessTerminationReason reason) {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                          ? "exceeded its memory limit"
                          : "was terminated by the program";
    if (view_ == nullptr || reload_source_ != 0) return;
    const auto wait = reload_backoff_.died(ReloadBackoff::Clock::now());
    std::fprintf(stderr, "brisvane: the page's web process %s; loading the page again in %lld ms\n",
                 why, static_cast<long long>(wait.count()));
    reload_source_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(wait.count()),
        [](gpointer data) -> gboolean {
          auto* self = static_cast<GtkDesktopShell*>(data);
          self->reload_source_ = 0;
          guarded("reloading the page", [self] {
            if (self->view_ == nullptr) return;
            const std::string index(kAppIndex);
            webkit_web_view_load_uri(WEBKIT_WEB_VIEW(self->view_), index.c_str());
          });
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  static void on_window_destroyed(GtkWidget*, GtkDesktopShell* self) {
    self->control_->detach();
    self->window_ = nullptr;
    self->view_ = nullptr;
    if (self->reload_source_ != 0) g_source_remove(self->reload_source_);
    self->reload_source_ = 0;
    if (self->loop_ != nullptr) g_main_loop_quit(self->loop_);
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, GtkDesktopShell* self) {
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
      guarded("reporting the window's size", [self] { self->report_resized(); });
    }
    return FALSE;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, GtkDesktopShell* self) {
    if (event->width != self->last_width_ || event->height != self->last_height_) {
      self->last_width_ = event->width;
      self->last_height_ = event->height;
      guarded("reporting the window's size", [self] { self->report_resized(); });
    }
    return FALSE;
  }

  void report_resized() {
    if (bridge_ == nullptr || window_ == nullptr) return;
    const bool maximized = gtk_window_is_maximized(GTK_WINDOW(window_));
    bridge_->events().emit("window-resized", util::Json{{"maximized", maximized}});
  }

  DesktopOptions options_;
  std::shared_ptr<MainThread> main_;
  std::unique_ptr<GtkWindowControl> control_;
  std::shared_ptr<EventPump> pump_;
  std::unique_ptr<Tray> tray_;
  WebKitWebContext* context_ = nullptr;
  GMemoryMonitor* memory_monitor_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  GMainLoop* loop_ = nullptr;
  Bridge* bridge_ = nullptr;
  ReloadBackoff reload_backoff_;
  guint reload_source_ = 0;
  int last_width_ = 0;
  int last_height_ = 0;
};

}  // namespace

util::Result<std::unique_ptr<DesktopShell>, std::string> DesktopShell::create(
    DesktopOptions options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return util::Result<std::unique_ptr<DesktopShell>, std::string>::failure(
        "Could not open the display (is DISPLAY set?).");
  }
  auto shell = std::make_unique<GtkDesktopShell>(std::move(options));
  shell->build();
  return std::unique_ptr<DesktopShell>(std::move(shell));
}

}  // namespace brisvane::shell::desktop
