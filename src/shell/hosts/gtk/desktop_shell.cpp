#include "shell/hosts/gtk/desktop_shell.hpp"

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/helper_environment.hpp"
#include "shell/hosts/art_files.hpp"
#include "shell/hosts/gtk/app_icon.hpp"
#include "shell/hosts/gtk/event_pump.hpp"
#include "shell/hosts/gtk/guarded.hpp"
#include "shell/hosts/gtk/main_thread.hpp"
#include "shell/hosts/gtk/page_download.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"
#include "shell/hosts/gtk/tray.hpp"
#include "shell/hosts/gtk/web_memory/web_memory_protocol.hpp"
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

// How long the window's end waits for the page's last stored values to reach the disk.
constexpr guint kStorageFlushLimitMs = 5000;

// The page's script is short handlers for clicks and the client's events, which the script
// engine's interpreter runs fast enough (the page still takes some 45,000 events a second, and
// the bridge's round trip is unchanged). Its compilers would cost the web process about 11 MB more
// at idle, and the code pages they touch stay with it after every release. Running no generated
// code also leaves less to attack in a process that shows other players' names and data.
constexpr const char* kScriptEngineJit = "false";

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

    const std::string storage = (options_.data_dir / "webview").string();
    const std::string cache = (options_.data_dir / "webview" / "cache").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, kMemoryLimitMb);
    webkit_memory_pressure_settings_set_strict_threshold(pressure, kStrictFraction);
    webkit_memory_pressure_settings_set_conservative_threshold(pressure, kConservativeFraction);
    webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
    webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
    context_ =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(data);
    // One page from memory and nothing browsed: no memory cache of earlier pages or resources.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The web process's own module, for releasing memory on the system's low-memory warning.
    const std::string modules = web_memory_module_dir().string();
    webkit_web_context_set_web_extensions_directory(context_, modules.c_str());
    memory_monitor_ = g_memory_monitor_dup_default();
    if (memory_monitor_ != nullptr) {
      g_signal_connect(memory_monitor_, "low-memory-warning", G_CALLBACK(on_low_memory), this);
    }
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkDesktopShell::on_scheme,
                                           this, nullptr);
    const std::string art_scheme(kArtScheme);
    webkit_web_context_register_uri_scheme(context_, art_scheme.c_str(),
                                           &GtkDesktopShell::on_art_scheme, this, nullptr);
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    // Secure as well, or the page's icons would count as mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(security, art_scheme.c_str());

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
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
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

    // The signal first, then the handler, so that no message can arrive unanswered.
    const gulong message_handler =
        g_signal_connect(content_manager_, "script-message-with-reply-received::bridge",
                         G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_,
                                                                           "bridge", nullptr);

    loop_ = g_main_loop_new(nullptr, FALSE);
    if (window_ != nullptr) {
      gtk_widget_show_all(window_);
      const std::string index(kAppIndex);
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), index.c_str());
      g_main_loop_run(loop_);
    }
    g_main_loop_unref(loop_);
    loop_ = nullptr;

    flush_storage();
    bridge.remove_listener(listener);
    pump_->stop();
    main_->stop();
    g_signal_handler_disconnect(content_manager_, message_handler);
    webkit_user_content_manager_unregister_script_message_handler(content_manager_, "bridge");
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
    auto* pending = new std::function<void(bool)>(std::move(done));
    webkit_web_view_send_message_to_page(
        WEBKIT_WEB_VIEW(view_), webkit_user_message_new(web_memory::kReliefMessage, nullptr),
        nullptr, &GtkDesktopShell::on_relieved, pending);
    malloc_trim(0);
  }

  static void on_relieved(GObject* view, GAsyncResult* result, gpointer data) {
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
      std::fprintf(stderr, "brisvane: the web process did not release memory: %s\n",
                   error->message);
      g_error_free(error);
    }
    if (*done) (*done)(released);
  }

  static void on_low_memory(GMemoryMonitor*, GMemoryMonitorWarningLevel, GtkDesktopShell* self) {
    guarded("the low-memory warning", [self] { self->relieve({}); });
  }

  static std::filesystem::path web_memory_module_dir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path() / web_memory::kModuleDirFromProgram;
  }

  // The network process writes localStorage behind a short delay and is gone soon after the
  // window; asking it for the stored origins makes it settle what it holds first. The page's
  // last writes travel from the web process on a channel of their own, so a round trip to the
  // web process comes first: once it answers, those writes have left it ahead of the question.
  // Bounded, so a stuck helper cannot keep the program from ending; the bound leaves a busy
  // machine time (two seconds were not always enough while a build ran beside the window).
  void flush_storage() {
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
    if (view_ != nullptr) {
      auto* done = new std::shared_ptr<bool>(std::make_shared<bool>(false));
      std::shared_ptr<bool> answered = *done;
      webkit_web_view_evaluate_javascript(
          WEBKIT_WEB_VIEW(view_), "0", -1, nullptr, nullptr, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer flag) {
            std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(flag));
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(source), result, nullptr)) {
              g_object_unref(value);
            }
            **done = true;
          },
          done);
      wait_for(answered);
    }
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context_);
    auto* done = new std::shared_ptr<bool>(std::make_shared<bool>(false));
    std::shared_ptr<bool> finished = *done;
    webkit_website_data_manager_fetch(
        data, WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer flag) {
          std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(flag));
          GList* found = webkit_website_data_manager_fetch_finish(
              WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
          g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
          **done = true;
        },
        done);
    wait_for(finished);
    if (!gave_up) g_source_remove(timer);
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
    auto* pending = new std::function<void(bool)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(view_), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr,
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

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, GtkDesktopShell* self) {
    if (self->bridge_ == nullptr) return FALSE;
    std::shared_ptr<PendingReply> pending;
    const bool handled = guarded("a message from the page", false, [&] {
      gchar* json = jsc_value_to_json(value, 0);
      const std::string message = json != nullptr ? json : "";
      g_free(json);
      pending = std::make_shared<PendingReply>(self->main_, reply, jsc_value_get_context(value));
      self->bridge_->handle(message, [main = self->main_, pending](std::string answer) mutable {
        // Moved, not copied, so the last reference is dropped on the main thread.
        main->post([pending = std::move(pending), answer = std::move(answer)] {
          pending->answer(answer);
        });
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

  static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
    if (!guarded("serving the page", false, [&] { return serve_page(request, data); })) {
      finish_failed(request);
    }
  }

  // False when the request was not answered.
  static bool serve_page(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkDesktopShell*>(data);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<ui_assets::Asset> asset;
    if (is_app_address(uri) && path != nullptr) asset = self->options_.assets(path);
    if (!asset) {
      finish_not_found(request, "Not part of the page");
      return true;
    }
    // Copied: the asset source promises nothing about how long its bytes live.
    const std::string content_type(asset->content_type);
    finish(request, g_bytes_new(asset->bytes.data(), asset->bytes.size()), content_type);
    return true;
  }

  static void on_art_scheme(WebKitURISchemeRequest* request, gpointer data) {
    if (!guarded("serving an icon", false, [&] { return serve_art(request, data); })) {
      finish_failed(request);
    }
  }

  // Icons of the champion cache, and nothing else of the file system. False when the request was
  // not answered.
  static bool serve_art(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkDesktopShell*>(data);
    const auto path = art_file_path(webkit_uri_scheme_request_get_uri(request));
    auto file = path ? read_art_file(self->options_.data_dir, *path) : std::nullopt;
    if (!file) {
      finish_not_found(request, "Not a cached champion icon");
      return true;
    }
    auto bytes = std::make_unique<std::string>(std::move(file->bytes));
    GBytes* body = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(),
        [](gpointer owned) { delete static_cast<std::string*>(owned); }, bytes.get());
    bytes.release();
    finish(request, body, file->content_type);
    return true;
  }

  static void finish_failed(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The request failed.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  static void finish_not_found(WebKitURISchemeRequest* request, const char* what) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %s", what,
                                webkit_uri_scheme_request_get_uri(request));
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  // Answers with `bytes` (taken over).
  static void finish(WebKitURISchemeRequest* request, GBytes* bytes,
                     const std::string& content_type) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, GtkDesktopShell* self) {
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
      if (!allowed) self->options_.navigation_refused(target);
    });
    // Undecided after a failure: refused, as anything not known to be the page is.
    if (!decided) webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Only the page's own files are saved; they go to the download folder under a name that
  // stays inside it and overwrites nothing.
  static void on_download_started(WebKitWebContext*, WebKitDownload* download,
                                  GtkDesktopShell* self) {
    guarded("starting a download", [&] {
      const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
      if (uri == nullptr || !is_page_blob(uri)) {
        webkit_download_cancel(download);
        return;
      }
      g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
      g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
    });
  }

  static gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested,
                                        GtkDesktopShell* self) {
    bool decided = false;
    guarded("choosing where a download goes", [&] {
      std::error_code error;
      std::filesystem::create_directories(self->options_.downloads_dir, error);
      const std::filesystem::path target =
          download_destination(self->options_.downloads_dir, suggested != nullptr ? suggested : "");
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

  static void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    const char* uri = webkit_download_get_destination(download);
    std::fprintf(stderr, "brisvane: could not save %s: %s\n", uri != nullptr ? uri : "a download",
                 error != nullptr ? error->message : "unknown error");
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

void prepare_process_for_web_views() {
  // WebKit's helper processes read both when each starts, from the environment they inherit.
  platform::set_for_helpers("MALLOC_MMAP_THRESHOLD_", kMallocMmapThresholdBytes);
  platform::set_for_helpers("JSC_useJIT", kScriptEngineJit);
}

}  // namespace brisvane::shell::desktop
