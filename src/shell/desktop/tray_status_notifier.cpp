#include "shell/desktop/tray_status_notifier.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop/app_icon.hpp"
#include "shell/desktop/tray_menu.hpp"

namespace brisvane::shell::desktop {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// The menu never changes, so its layout keeps one revision.
constexpr guint32 kMenuRevision = 1;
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
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  </interface>
</node>)xml";

// The menu's own node (id 0) or one of its entries.
struct MenuNode {
  const TrayMenuEntry* entry;  // nullptr for the root
};

std::optional<MenuNode> find_node(std::int32_t id) {
  if (id == 0) return MenuNode{nullptr};
  for (const auto& entry : kTrayMenu) {
    if (entry.id == id) return MenuNode{&entry};
  }
  return std::nullopt;
}

bool wanted(const std::vector<std::string>& names, std::string_view name) {
  if (names.empty()) return true;
  for (const auto& n : names) {
    if (n == name) return true;
  }
  return false;
}

// The a{sv} of a node, limited to `names` (empty: all).
GVariant* node_properties(const MenuNode& node, const std::vector<std::string>& names) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (node.entry == nullptr) {
    if (wanted(names, "children-display")) {
      g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
  } else {
    if (wanted(names, "label")) {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(node.entry->label));
    }
    if (wanted(names, "enabled")) {
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    }
    if (wanted(names, "visible")) {
      g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
  }
  return g_variant_builder_end(&props);
}

// (ia{sv}av): the node with its children down to `depth` levels (-1: all).
GVariant* node_layout(const MenuNode& node, int depth, const std::vector<std::string>& names) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (node.entry == nullptr && depth != 0) {
    for (const auto& entry : kTrayMenu) {
      g_variant_builder_add(&children, "v", node_layout(MenuNode{&entry}, depth - 1, names));
    }
  }
  return g_variant_new("(i@a{sv}av)", node.entry == nullptr ? 0 : node.entry->id,
                       node_properties(node, names), &children);
}

std::vector<std::string> string_list(GVariant* strv) {
  std::vector<std::string> out;
  GVariantIter iter;
  g_variant_iter_init(&iter, strv);
  const char* s = nullptr;
  while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
  return out;
}

std::vector<std::int32_t> id_list(GVariant* ai) {
  std::vector<std::int32_t> out;
  GVariantIter iter;
  g_variant_iter_init(&iter, ai);
  gint32 id = 0;
  while (g_variant_iter_next(&iter, "i", &id)) out.push_back(id);
  return out;
}

GVariant* new_id_array(const std::vector<std::int32_t>& ids) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(gint32));
}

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
        menu_(new_tray_menu(actions)),
        pending_(g_cancellable_new()) {}

  ~BusStatusNotifierTray() override {
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    forget_watcher();
    g_object_unref(pending_);
    if (item_object_ != 0) g_dbus_connection_unregister_object(connection_, item_object_);
    if (menu_object_ != 0) g_dbus_connection_unregister_object(connection_, menu_object_);
    g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node_);
    g_variant_unref(pixmaps_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

  // Exports the item and the menu, then starts following the watcher. The error, if any.
  std::optional<std::string> start() {
    static const GDBusInterfaceVTable item_calls{&on_item_call, &on_item_property, nullptr, {}};
    static const GDBusInterfaceVTable menu_calls{&on_menu_call, &on_menu_property, nullptr, {}};
    GError* error = nullptr;
    item_object_ = g_dbus_connection_register_object(connection_, kItemPath, node_->interfaces[0],
                                                     &item_calls, this, nullptr, &error);
    if (item_object_ != 0) {
      menu_object_ = g_dbus_connection_register_object(connection_, kMenuPath, node_->interfaces[1],
                                                       &menu_calls, this, nullptr, &error);
    }
    if (error != nullptr) {
      std::string text = error->message;
      g_error_free(error);
      return text;
    }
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
    g_dbus_connection_emit_signal(self->connection_, nullptr, kMenuPath, kMenuInterface,
                                  "LayoutUpdated", g_variant_new("(ui)", kMenuRevision, 0),
                                  nullptr);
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
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A left click shows the window. The middle button (SecondaryActivate) and the wheel do
    // nothing, as on every other tray.
    if (name == "Activate") {
      run_tray_action(self->actions_.show);
    } else if (name == "ContextMenu") {
      // Hosts that do not draw the exported menu themselves ask for ours.
      gtk_menu_popup_at_pointer(GTK_MENU(self->menu_), nullptr);
    }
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

  // --- the menu ---

  static void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                           gpointer data) {
    auto* self = static_cast<BusStatusNotifierTray*>(data);
    const std::string_view name = method;
    if (name == "GetLayout") {
      gint32 parent = 0;
      gint32 depth = 0;
      GVariant* names = nullptr;
      g_variant_get(args, "(ii@as)", &parent, &depth, &names);
      const auto property_names = string_list(names);
      g_variant_unref(names);
      const auto node = find_node(parent);
      if (!node) return unknown_item(invocation, parent);
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u@(ia{sv}av))", kMenuRevision,
                                    node_layout(*node, depth, property_names)));
    } else if (name == "GetGroupProperties") {
      GVariant* ids = nullptr;
      GVariant* names = nullptr;
      g_variant_get(args, "(@ai@as)", &ids, &names);
      auto wanted_ids = id_list(ids);
      const auto property_names = string_list(names);
      g_variant_unref(ids);
      g_variant_unref(names);
      if (wanted_ids.empty()) {
        wanted_ids.push_back(0);
        for (const auto& entry : kTrayMenu) wanted_ids.push_back(entry.id);
      }
      GVariantBuilder found;
      g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
      for (const auto id : wanted_ids) {
        if (const auto node = find_node(id)) {
          g_variant_builder_add(&found, "(i@a{sv})", id, node_properties(*node, property_names));
        }
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
    } else if (name == "GetProperty") {
      gint32 id = 0;
      const char* property = nullptr;
      g_variant_get(args, "(i&s)", &id, &property);
      const auto node = find_node(id);
      if (!node) return unknown_item(invocation, id);
      GVariant* props = g_variant_ref_sink(node_properties(*node, {property}));
      GVariant* value = g_variant_lookup_value(props, property, nullptr);
      g_variant_unref(props);
      if (value == nullptr) {
        g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                   "The menu item has no such property");
        return;
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      g_variant_unref(value);
    } else if (name == "Event") {
      gint32 id = 0;
      const char* event = nullptr;
      g_variant_get(args, "(i&svu)", &id, &event, nullptr, nullptr);
      const auto node = find_node(id);
      if (!node) return unknown_item(invocation, id);
      const bool clicked = std::strcmp(event, "clicked") == 0;
      g_dbus_method_invocation_return_value(invocation, nullptr);
      // Answered first: the quit action may not return.
      if (clicked) self->choose(*node);
    } else if (name == "EventGroup") {
      std::vector<MenuNode> chosen;
      std::vector<std::int32_t> unknown;
      GVariantIter* events = nullptr;
      g_variant_get(args, "(a(isvu))", &events);
      gint32 id = 0;
      const char* event = nullptr;
      while (g_variant_iter_loop(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
        const auto node = find_node(id);
        if (!node) {
          unknown.push_back(id);
        } else if (std::strcmp(event, "clicked") == 0) {
          chosen.push_back(*node);
        }
      }
      const bool none_known =
          g_variant_iter_n_children(events) == unknown.size() && !unknown.empty();
      g_variant_iter_free(events);
      if (none_known) {
        g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                   "None of the menu items exists");
        return;
      }
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(@ai)", new_id_array(unknown)));
      for (const auto& node : chosen) self->choose(node);
    } else if (name == "AboutToShow") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
      GVariant* ids = nullptr;
      g_variant_get(args, "(@ai)", &ids);
      std::vector<std::int32_t> unknown;
      for (const auto id : id_list(ids)) {
        if (!find_node(id)) unknown.push_back(id);
      }
      g_variant_unref(ids);
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@ai@ai)", new_id_array({}), new_id_array(unknown)));
    } else {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    }
  }

  static void unknown_item(GDBusMethodInvocation* invocation, std::int32_t id) {
    g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                               ("No menu item " + std::to_string(id)).c_str());
  }

  void choose(const MenuNode& node) {
    if (node.entry != nullptr) run_tray_action(actions_.*(node.entry->action));
  }

  static GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* property, GError** error, gpointer) {
    const std::string_view name = property;
    if (name == "Version") return g_variant_new_uint32(3);
    if (name == "TextDirection") return g_variant_new_string("ltr");
    if (name == "Status") return g_variant_new_string("normal");
    if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
  }

  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
  const Tray::Actions& actions_;
  std::function<void()> changed_;
  GVariant* pixmaps_;
  GtkWidget* menu_;
  GCancellable* pending_;  // cancelled when the watcher goes, and with this object
  guint item_object_ = 0;
  guint menu_object_ = 0;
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
