#include "shell/hosts/gtk/tray_status_notifier.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/hosts/gtk/app_icon.hpp"
#include "shell/hosts/gtk/tray_dbus_menu.hpp"
#include "shell/hosts/gtk/tray_menu.hpp"

namespace brisvane::shell::desktop {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";
// Hosts scale the closest size; beyond 128 px the pixmaps only make every property read larger.
constexpr int kLargestPixmap = 128;

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  </interface>
</node>)xml";

// The application icon at every embedded size up to kLargestPixmap, as a(iiay) of ARGB32 in
// network byte order, the form the item's pixmaps take.
GVariant* new_icon_pixmaps() {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& image : app_icon_images()) {
    if (image.size > kLargestPixmap) continue;
    GdkPixbuf* decoded = load_app_icon(image.size);
    if (decoded == nullptr) continue;
    const int width = gdk_pixbuf_get_width(decoded);
    const int height = gdk_pixbuf_get_height(decoded);
    const int channels = gdk_pixbuf_get_n_channels(decoded);
    const bool alpha = gdk_pixbuf_get_has_alpha(decoded);
    const int stride = gdk_pixbuf_get_rowstride(decoded);
    const guchar* pixels = gdk_pixbuf_read_pixels(decoded);
    std::vector<guchar> argb;
    argb.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guchar* p = row + static_cast<std::ptrdiff_t>(x) * channels;
        argb.insert(argb.end(), {alpha ? p[3] : guchar{255}, p[0], p[1], p[2]});
      }
    }
    g_object_unref(decoded);
    g_variant_builder_add(
        &pixmaps, "(ii@ay)", width, height,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  }
  return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

class BusStatusNotifierTray final : public StatusNotifierTray {
 public:
  BusStatusNotifierTray(GDBusConnection* connection, GDBusNodeInfo* node,
                        const Tray::Actions& actions, std::function<void()> changed)
      : connection_(connection),
        node_(node),
        actions_(actions),
        changed_(std::move(changed)),
        pixmaps_(new_icon_pixmaps()),
        popup_menu_(new_tray_menu(actions)),
        pending_(g_cancellable_new()) {}

  ~BusStatusNotifierTray() override {
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    forget_watcher();
    g_object_unref(pending_);
    if (item_object_ != 0) g_dbus_connection_unregister_object(connection_, item_object_);
    menu_.reset();
    g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node_);
    g_variant_unref(pixmaps_);
    gtk_widget_destroy(popup_menu_);
    g_object_unref(popup_menu_);
  }

  // Exports the item and its menu, then starts following the watcher. The error, if any.
  std::optional<std::string> start() {
    static const GDBusInterfaceVTable item_calls{&on_item_call, &on_item_property, nullptr, {}};
    GError* error = nullptr;
    item_object_ = g_dbus_connection_register_object(connection_, kItemPath, node_->interfaces[0],
                                                     &item_calls, this, nullptr, &error);
    if (error != nullptr) {
      std::string text = error->message;
      g_error_free(error);
      return text;
    }
    auto menu = DbusMenu::export_on(connection_, kMenuPath, actions_);
    if (!menu) return menu.error();
    menu_ = std::move(menu.value());
    watch_ =
        g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &on_watcher_appeared, &on_watcher_vanished, this, nullptr);
    return std::nullopt;
  }

  bool is_shown() const override { return registered_ && host_; }
  bool is_settled() const override { return settled_; }

 private:
  // --- following the watcher ---

  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                  gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    self->forget_watcher();
    self->watcher_ = owner;
    // Hosts come and go behind one watcher; either signal means the answer may have changed.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      self->host_signals_.push_back(g_dbus_connection_signal_subscribe(
          self->connection_, owner, kWatcherInterface, signal, kWatcherPath, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &on_host_signal, self, nullptr));
    }
    // The object path alone names the item; the watcher takes the sender for the bus name.
    g_dbus_connection_call(self->connection_, owner, kWatcherPath, kWatcherInterface,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", kItemPath), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->pending_, &on_registered,
                           self);
  }

  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    self->forget_watcher();
    self->settled_ = true;
    self->changed_();
  }

  // Drops what belongs to the last watcher: its subscriptions, calls still waiting for it, and
  // the registration.
  void forget_watcher() {
    for (const guint id : host_signals_) g_dbus_connection_signal_unsubscribe(connection_, id);
    host_signals_.clear();
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
    pending_ = g_cancellable_new();
    watcher_.clear();
    registered_ = false;
    host_ = false;
  }

  // Called with the answer of a call made with `pending_`: nullptr when that call was cancelled,
  // as `this` may be gone by then.
  static BusStatusNotifierTray* answered(GObject* source, GAsyncResult* result, gpointer data,
                                         GVariant** reply, GError** error) {
    *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error);
    if (*error != nullptr && g_error_matches(*error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      g_clear_error(error);
      return nullptr;
    }
    return static_cast<BusStatusNotifierTray*>(data);
  }

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    GVariant* reply = nullptr;
    GError* error = nullptr;
    auto* self = answered(source, result, data, &reply, &error);
    if (self == nullptr) return;
    if (error != nullptr) {
      std::fprintf(stderr, "brisvane: the tray watcher did not take the icon: %s\n",
                   error->message);
      g_error_free(error);
      self->settled_ = true;
      self->changed_();
      return;
    }
    g_variant_unref(reply);
    self->registered_ = true;
    // A host that read the menu of an earlier registration reads it again.
    self->menu_->announce_layout();
    self->ask_for_host();
  }

  void ask_for_host() {
    g_dbus_connection_call(
        connection_, watcher_.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, pending_, &on_host_answer,
        this);
  }

  static void on_host_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant*, gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    if (self->registered_) self->ask_for_host();
  }

  static void on_host_answer(GObject* source, GAsyncResult* result, gpointer data) {
    GVariant* reply = nullptr;
    GError* error = nullptr;
    auto* self = answered(source, result, data, &reply, &error);
    if (self == nullptr) return;
    if (error != nullptr) {
      // A watcher that took the item but cannot say whether a host shows it: it presumably
      // does, as a watcher exists to serve one.
      g_error_free(error);
      self->host_ = true;
    } else {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      self->host_ =
          g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    self->settled_ = true;
    self->changed_();
  }

  // --- the item ---

  static void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                           gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    const std::string_view name = method;
    // A left click shows the window. The middle button (SecondaryActivate) and the wheel do
    // nothing, as on every other tray. The answer comes after the action, so a caller knows
    // it has been handled.
    if (name == "Activate") {
      run_tray_action(self->actions_.show);
    } else if (name == "ContextMenu") {
      // Hosts that do not draw the exported menu themselves ask for ours.
      gtk_menu_popup_at_pointer(GTK_MENU(self->popup_menu_), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* property, GError** error, gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    const std::string_view name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string("brisvane");
    if (name == "Title") return g_variant_new_string("Brisvane");
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    // The icon ships inside the program, not in an icon theme, so it goes as pixmaps only.
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return g_variant_ref(self->pixmaps_);
    if (name == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "",
                           g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), "Brisvane",
                           "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(kMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
  }

  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
  const Tray::Actions& actions_;
  std::function<void()> changed_;
  GVariant* pixmaps_;
  GtkWidget* popup_menu_;  // for ContextMenu
  GCancellable* pending_;  // cancelled when the watcher goes, and with this object
  guint item_object_ = 0;
  std::unique_ptr<DbusMenu> menu_;
  guint watch_ = 0;
  std::vector<guint> host_signals_;
  std::string watcher_;  // the watcher's unique name while it is there
  bool registered_ = false;
  bool host_ = false;
  bool settled_ = false;
};

}  // namespace

util::Result<std::unique_ptr<StatusNotifierTray>, std::string> StatusNotifierTray::create(
    const Tray::Actions& actions, std::function<void()> changed) {
  using Created = util::Result<std::unique_ptr<StatusNotifierTray>, std::string>;
  auto failure = [](GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return Created::failure(std::move(text));
  };
  // A connection of our own rather than the process's shared one: GLib ends the process when
  // the shared session connection closes, and a session bus going away must not take a running
  // automation with it.
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) return failure(error);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (connection == nullptr) return failure(error);
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) {
    g_object_unref(connection);
    return failure(error);
  }
  auto tray =
      std::make_unique<BusStatusNotifierTray>(connection, node, actions, std::move(changed));
  if (auto problem = tray->start()) return Created::failure(std::move(*problem));
  return std::unique_ptr<StatusNotifierTray>(std::move(tray));
}

}  // namespace brisvane::shell::desktop
