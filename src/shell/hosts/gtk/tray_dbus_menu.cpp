#include "shell/hosts/gtk/tray_dbus_menu.hpp"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/hosts/gtk/tray_menu.hpp"

namespace brisvane::shell::desktop {

namespace {

// The menu's own node (id 0) or one of its entries.
struct MenuNode {
  const TrayMenuEntry* entry;  // nullptr for the root
};

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// The menu never changes, so its layout keeps one revision.
constexpr guint32 kMenuRevision = 1;

constexpr const char* kIntrospection = R"xml(<node>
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

void unknown_item(GDBusMethodInvocation* invocation, std::int32_t id) {
  g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                             ("No menu item " + std::to_string(id)).c_str());
}

}  // namespace

void DbusMenu::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                       gpointer data) {
  auto* self = static_cast<DbusMenu*>(data);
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
        invocation,
        g_variant_new("(u@(ia{sv}av))", kMenuRevision, node_layout(*node, depth, property_names)));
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
    // The answer follows the action, so the caller knows the choice was handled. After "Quit"
    // the process may end before it answers; a host takes that as any client leaving.
    if (std::strcmp(event, "clicked") == 0) self->choose(node->entry);
    g_dbus_method_invocation_return_value(invocation, nullptr);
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
    const bool none_known = g_variant_iter_n_children(events) == unknown.size() && !unknown.empty();
    g_variant_iter_free(events);
    if (none_known) {
      g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                 "None of the menu items exists");
      return;
    }
    for (const auto& node : chosen) self->choose(node.entry);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(@ai)", new_id_array(unknown)));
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

void DbusMenu::choose(const TrayMenuEntry* entry) {
  if (entry != nullptr) run_tray_action(actions_.*(entry->action));
}

GVariant* DbusMenu::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError** error, gpointer) {
  const std::string_view name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

DbusMenu::DbusMenu(GDBusConnection* connection, const char* path, const Tray::Actions& actions)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), path_(path), actions_(actions) {}

DbusMenu::~DbusMenu() {
  if (object_ != 0) g_dbus_connection_unregister_object(connection_, object_);
  g_object_unref(connection_);
}

util::Result<std::unique_ptr<DbusMenu>, std::string> DbusMenu::export_on(
    GDBusConnection* connection, const char* path, const Tray::Actions& actions) {
  using Exported = util::Result<std::unique_ptr<DbusMenu>, std::string>;
  static const GDBusInterfaceVTable calls{&on_call, &on_property, nullptr, {}};
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  std::unique_ptr<DbusMenu> menu(new DbusMenu(connection, path, actions));
  if (node != nullptr) {
    menu->object_ = g_dbus_connection_register_object(connection, path, node->interfaces[0], &calls,
                                                      menu.get(), nullptr, &error);
    g_dbus_node_info_unref(node);
  }
  if (error != nullptr) {
    std::string text = error->message;
    g_error_free(error);
    return Exported::failure(std::move(text));
  }
  return menu;
}

void DbusMenu::announce_layout() {
  g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), kMenuInterface,
                                "LayoutUpdated", g_variant_new("(ui)", kMenuRevision, 0), nullptr);
}

}  // namespace brisvane::shell::desktop
