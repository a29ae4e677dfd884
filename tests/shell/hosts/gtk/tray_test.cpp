// The tray on a desktop without an XEmbed tray host: run through
// `run-under-xvfb.sh --no-tray-host`. The test starts a session bus of its own and, where a case
// needs one, a StatusNotifierWatcher of its own on it (a separate bus connection with its own
// thread, as a panel would be), and drives the item and its menu over D-Bus as a host does.

#include "shell/hosts/gtk/tray.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/hosts/gtk/desktop_shell.hpp"
#include "shell/hosts/gtk/virtual_desktop.hpp"

namespace brisvane::shell::desktop {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kNoTray =
    "No tray icon is showing on this desktop, so the window was not hidden.";

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

std::string bus_address;  // the test's own session bus

// A session bus for this program alone, started before anything connects to one.
class PrivateSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string problem =
        wait_for_virtual_desktop(std::chrono::seconds(10), TrayHost::absent);
    ASSERT_TRUE(problem.empty()) << problem;
    const char* argv[] = {"dbus-daemon", "--session",         "--nofork",
                          "--nopidfile", "--print-address=1", nullptr};
    gint out = -1;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async_with_pipes(
        nullptr, const_cast<char**>(argv), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
        &daemon_, nullptr, &out, nullptr, &error))
        << error->message;
    // The daemon prints its address once it listens.
    FILE* from_daemon = fdopen(out, "r");
    char line[1024] = {};
    const bool printed = std::fgets(line, sizeof line, from_daemon) != nullptr;
    std::fclose(from_daemon);
    ASSERT_TRUE(printed) << "dbus-daemon printed no address";
    bus_address = line;
    while (!bus_address.empty() && bus_address.back() == '\n') bus_address.pop_back();
    // Before any thread starts: GTK, WebKit and the tray all read it.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }

 private:
  GPid daemon_ = 0;
};

GDBusConnection* connect_to_bus() {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  return connection;
}

// Where a registered item answers, the way a watcher reads RegisterStatusNotifierItem's argument:
// an object path on the caller's connection, or a bus name with the item at the usual path.
struct Registration {
  std::string bus_name;
  std::string path;
};

// Whether a host (a panel drawing the items) stands behind the watcher.
enum class Host { present, absent };

// A StatusNotifierWatcher on its own connection and thread. It records registrations and answers
// whether a host is there as told.
class TestWatcher {
 public:
  explicit TestWatcher(Host host) : host_(host == Host::present) {
    static const GDBusInterfaceVTable calls{&on_call, &on_property, nullptr, {}};
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(R"xml(<node>
      <interface name="org.kde.StatusNotifierWatcher">
        <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
        <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
        <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
        <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
        <property name="ProtocolVersion" type="i" access="read"/>
        <signal name="StatusNotifierHostRegistered"/>
      </interface></node>)xml",
                                                       &error);
    EXPECT_NE(node, nullptr) << (error != nullptr ? error->message : "");
    connection_ = connect_to_bus();
    if (node == nullptr || connection_ == nullptr) return;
    // Calls to the watcher are served on its own thread.
    g_main_context_push_thread_default(context_);
    object_ = g_dbus_connection_register_object(connection_, kWatcherPath, node->interfaces[0],
                                                &calls, this, nullptr, &error);
    // Subscribed before the name is taken, so no announcement of a registered item is missed.
    layout_signal_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, kMenuInterface, "LayoutUpdated", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &on_layout_updated, this, nullptr);
    g_main_context_pop_thread_default(context_);
    g_dbus_node_info_unref(node);
    EXPECT_NE(object_, 0u) << (error != nullptr ? error->message : "");
    loop_thread_ = std::thread([this] { g_main_loop_run(loop_); });
    Variant owned(g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kWatcherName, 4u /* DO_NOT_QUEUE */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
    if (!owned) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    guint32 answer = 0;
    g_variant_get(owned.get(), "(u)", &answer);
    EXPECT_EQ(answer, 1u) << "the watcher name is taken";
  }

  // Leaves the bus, as a panel that quits does.
  ~TestWatcher() {
    if (connection_ != nullptr) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      if (object_ != 0) g_dbus_connection_unregister_object(connection_, object_);
      if (layout_signal_ != 0) g_dbus_connection_signal_unsubscribe(connection_, layout_signal_);
    }
    g_main_loop_quit(loop_);
    if (loop_thread_.joinable()) loop_thread_.join();
    if (connection_ != nullptr) g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  GDBusConnection* connection() { return connection_; }

  // The first registration not yet taken.
  std::optional<Registration> take_registration(std::chrono::milliseconds limit = 10s) {
    std::unique_lock guard(lock_);
    if (!changed_.wait_for(guard, limit, [&] { return !registrations_.empty(); })) return {};
    Registration found = registrations_.front();
    registrations_.pop_front();
    return found;
  }

  // Waits until the item has asked whether a host is there `count` times in all, then until the
  // item has the answer: a call to the watcher itself follows the answer out of this connection,
  // and a call to the item then reaches it behind the answer.
  ::testing::AssertionResult wait_for_host_question(const Registration& item, int count) {
    {
      std::unique_lock guard(lock_);
      if (!changed_.wait_for(guard, 10s, [&] { return host_questions_ >= count; })) {
        return ::testing::AssertionFailure() << "the item never asked for a host";
      }
    }
    GError* error = nullptr;
    Variant own(
        g_dbus_connection_call_sync(connection_, g_dbus_connection_get_unique_name(connection_),
                                    kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", kWatcherName, "ProtocolVersion"), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
    if (own) {
      own.reset(g_dbus_connection_call_sync(connection_, item.bus_name.c_str(), item.path.c_str(),
                                            "org.freedesktop.DBus.Properties", "Get",
                                            g_variant_new("(ss)", kItemInterface, "Id"), nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
    }
    if (!own) {
      std::string text = error->message;
      g_error_free(error);
      return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
  }

  // A host starts showing items.
  void add_host() {
    {
      std::lock_guard guard(lock_);
      host_ = true;
    }
    g_dbus_connection_emit_signal(connection_, nullptr, kWatcherPath, kWatcherName,
                                  "StatusNotifierHostRegistered", nullptr, nullptr);
  }

  // Whether the item told hosts to read its menu (LayoutUpdated) within `limit`.
  bool layout_announced(const Registration& item, std::chrono::milliseconds limit = 10s) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return layout_senders_.count(item.bus_name); });
  }

 private:
  static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                      const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                      gpointer data) {
    auto* self = static_cast<TestWatcher*>(data);
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
      const char* service = nullptr;
      g_variant_get(args, "(&s)", &service);
      Registration item = service[0] == '/' ? Registration{sender, service}
                                            : Registration{service, "/StatusNotifierItem"};
      std::lock_guard guard(self->lock_);
      self->registrations_.push_back(std::move(item));
      self->changed_.notify_all();
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static void on_layout_updated(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                const gchar*, GVariant*, gpointer data) {
    auto* self = static_cast<TestWatcher*>(data);
    std::lock_guard guard(self->lock_);
    self->layout_senders_.insert(sender);
    self->changed_.notify_all();
  }

  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* property, GError**, gpointer data) {
    auto* self = static_cast<TestWatcher*>(data);
    const std::string_view name = property;
    if (name == "ProtocolVersion") return g_variant_new_int32(0);
    if (name == "RegisteredStatusNotifierItems") return g_variant_new_strv(nullptr, 0);
    std::lock_guard guard(self->lock_);
    ++self->host_questions_;
    self->changed_.notify_all();
    return g_variant_new_boolean(self->host_);
  }

  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  std::thread loop_thread_;
  GDBusConnection* connection_ = nullptr;
  guint object_ = 0;
  guint layout_signal_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Registration> registrations_;
  int host_questions_ = 0;
  std::set<std::string> layout_senders_;
  bool host_;
};

// One call from `from` to the item; the reply, or a failure with the error text.
::testing::AssertionResult call(GDBusConnection* from, const Registration& item, const char* path,
                                const char* interface, const char* method, GVariant* args,
                                Variant* reply = nullptr) {
  GError* error = nullptr;
  Variant answer(g_dbus_connection_call_sync(from, item.bus_name.c_str(), path, interface, method,
                                             args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                             &error));
  if (!answer) {
    std::string text = error->message;
    g_error_free(error);
    return ::testing::AssertionFailure() << method << ": " << text;
  }
  if (reply != nullptr) *reply = std::move(answer);
  return ::testing::AssertionSuccess();
}

// The item's properties, read as a host does.
std::map<std::string, Variant> item_properties(GDBusConnection* from, const Registration& item) {
  Variant reply;
  EXPECT_TRUE(call(from, item, item.path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
                   g_variant_new("(s)", kItemInterface), &reply));
  std::map<std::string, Variant> found;
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply.get(), "(a{sv})", &iter);
  const char* key = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(iter, "{&sv}", &key, &value)) found[key] = Variant(value);
  g_variant_iter_free(iter);
  return found;
}

std::string menu_path(GDBusConnection* from, const Registration& item) {
  const auto props = item_properties(from, item);
  const auto menu = props.find("Menu");
  return menu == props.end() ? "" : g_variant_get_string(menu->second.get(), nullptr);
}

struct MenuItem {
  std::int32_t id;
  std::string label;
};

// The entries of the menu's top level, top to bottom.
std::vector<MenuItem> menu_items(GDBusConnection* from, const Registration& item) {
  const std::string path = menu_path(from, item);
  Variant reply;
  const char* no_names[] = {nullptr};
  EXPECT_TRUE(call(from, item, path.c_str(), kMenuInterface, "GetLayout",
                   g_variant_new("(ii^as)", 0, -1, no_names), &reply));
  std::vector<MenuItem> items;
  if (!reply) return items;
  Variant layout(g_variant_get_child_value(reply.get(), 1));
  Variant children(g_variant_get_child_value(layout.get(), 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    Variant boxed(g_variant_get_child_value(children.get(), i));
    Variant child(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get_child(child.get(), 0, "i", &id);
    props = g_variant_get_child_value(child.get(), 1);
    const char* label = "";
    g_variant_lookup(props, "label", "&s", &label);
    items.push_back({id, label});
    g_variant_unref(props);
  }
  return items;
}

// Runs the tray on this thread's main loop and `body` on another thread, as the program does:
// the item's bus calls are served by the main loop.
void with_tray(Tray::Actions actions, const std::function<void(Tray&)>& body) {
  auto tray = Tray::create(std::move(actions));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::thread driver([&] {
    body(*tray);
    g_main_context_invoke(
        nullptr,
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
  });
  g_main_loop_run(loop);
  driver.join();
  tray.reset();
  g_main_loop_unref(loop);
}

// Tray::is_shown, asked on the main loop.
bool shown_now(Tray& tray) {
  struct Question {
    Tray* tray;
    std::promise<bool> answer;
  } question{&tray, {}};
  auto answer = question.answer.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer q) -> gboolean {
        auto* asked = static_cast<Question*>(q);
        asked->answer.set_value(asked->tray->is_shown());
        return G_SOURCE_REMOVE;
      },
      &question);
  return answer.get();
}

struct Counts {
  std::atomic<int> shows{0};
  std::atomic<int> quits{0};
  Tray::Actions actions() {
    return {.show = [this] { ++shows; }, .quit = [this] { ++quits; }};
  }
};

TEST(Tray, RegistersWithTheWatcherAndDescribesItselfToTheHost) {
  TestWatcher watcher(Host::present);
  Counts counts;
  with_tray(counts.actions(), [&](Tray& tray) {
    const auto item = watcher.take_registration();
    ASSERT_TRUE(item) << "the item did not register";
    ASSERT_TRUE(watcher.wait_for_host_question(*item, 1));
    EXPECT_TRUE(shown_now(tray));
    EXPECT_TRUE(watcher.layout_announced(*item)) << "hosts were not told to read the menu";

    auto props = item_properties(watcher.connection(), *item);
    struct Text {
      const char* property;
      const char* value;
    };
    for (const Text& expected : {Text{"Category", "ApplicationStatus"}, Text{"Id", "brisvane"},
                                 Text{"Title", "Brisvane"}, Text{"Status", "Active"}}) {
      ASSERT_TRUE(props.count(expected.property)) << expected.property;
      EXPECT_STREQ(g_variant_get_string(props[expected.property].get(), nullptr), expected.value)
          << expected.property;
    }
    ASSERT_TRUE(props.count("ItemIsMenu"));
    EXPECT_FALSE(g_variant_get_boolean(props["ItemIsMenu"].get()));
    ASSERT_TRUE(props.count("ToolTip"));
    const char* tooltip_title = nullptr;
    g_variant_get_child(props["ToolTip"].get(), 2, "&s", &tooltip_title);
    EXPECT_STREQ(tooltip_title, "Brisvane");

    // The pixmaps are the application icon, ARGB in network byte order: the 16 px one matches
    // the PNG it was built from.
    ASSERT_TRUE(props.count("IconPixmap"));
    GdkPixbuf* png = gdk_pixbuf_new_from_file(BRISVANE_TEST_ICON, nullptr);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(png), 4);
    bool found_16 = false;
    GVariant* pixmaps = props["IconPixmap"].get();
    ASSERT_GT(g_variant_n_children(pixmaps), 0u);
    for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
      gint32 width = 0, height = 0;
      GVariant* bytes = nullptr;
      g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
      gsize size = 0;
      const auto* argb = static_cast<const guchar*>(g_variant_get_fixed_array(bytes, &size, 1));
      EXPECT_EQ(size, static_cast<gsize>(width) * height * 4) << width << "x" << height;
      if (width == 16 && size == 16 * 16 * 4) {
        found_16 = true;
        const guchar* rgba = gdk_pixbuf_read_pixels(png);
        const int stride = gdk_pixbuf_get_rowstride(png);
        for (int p = 0; p < 16 * 16; ++p) {
          const guchar* px = rgba + (p / 16) * stride + (p % 16) * 4;
          const guchar* out = argb + p * 4;
          ASSERT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}),
                    (std::vector<int>{px[3], px[0], px[1], px[2]}))
              << "pixel " << p;
        }
      }
      g_variant_unref(bytes);
    }
    EXPECT_TRUE(found_16);
    g_object_unref(png);

    Variant version;
    ASSERT_TRUE(call(watcher.connection(), *item, menu_path(watcher.connection(), *item).c_str(),
                     "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", kMenuInterface, "Version"), &version));
    Variant version_value(g_variant_get_child_value(version.get(), 0));
    Variant unboxed(g_variant_get_variant(version_value.get()));
    EXPECT_GE(g_variant_get_uint32(unboxed.get()), 3u);
  });
}

TEST(Tray, TheMenuHoldsShowAboveQuit) {
  TestWatcher watcher(Host::present);
  Counts counts;
  with_tray(counts.actions(), [&](Tray&) {
    const auto item = watcher.take_registration();
    ASSERT_TRUE(item);
    const auto items = menu_items(watcher.connection(), *item);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Show Brisvane");
    EXPECT_EQ(items[1].label, "Quit Brisvane");
    EXPECT_NE(items[0].id, items[1].id);

    // A host may read the labels by id as well.
    const gint32 ids[] = {items[0].id, items[1].id};
    const char* names[] = {"label", nullptr};
    Variant reply;
    ASSERT_TRUE(
        call(watcher.connection(), *item, menu_path(watcher.connection(), *item).c_str(),
             kMenuInterface, "GetGroupProperties",
             g_variant_new("(@ai^as)",
                           g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids, 2, sizeof(gint32)),
                           names),
             &reply));
    Variant group(g_variant_get_child_value(reply.get(), 0));
    ASSERT_EQ(g_variant_n_children(group.get()), 2u);
    for (gsize i = 0; i < 2; ++i) {
      gint32 id = 0;
      GVariant* props = nullptr;
      g_variant_get_child(group.get(), i, "(i@a{sv})", &id, &props);
      const char* label = "";
      g_variant_lookup(props, "label", "&s", &label);
      EXPECT_EQ(label, (id == items[0].id ? items[0] : items[1]).label);
      g_variant_unref(props);
    }
  });
}

// What a host sends for clicks on the icon and choices in the menu, and what each does.
TEST(Tray, ClicksAndMenuChoicesRunTheirActions) {
  TestWatcher watcher(Host::present);
  Counts counts;
  with_tray(counts.actions(), [&](Tray&) {
    const auto item = watcher.take_registration();
    ASSERT_TRUE(item);
    const auto items = menu_items(watcher.connection(), *item);
    ASSERT_EQ(items.size(), 2u);
    const gint32 show = items[0].id;
    const gint32 quit = items[1].id;
    const std::string menu = menu_path(watcher.connection(), *item);
    auto event = [&](gint32 id, const char* kind) {
      return call(watcher.connection(), *item, menu.c_str(), kMenuInterface, "Event",
                  g_variant_new("(isvu)", id, kind, g_variant_new_int32(0), 0u));
    };
    auto on_item = [&](const char* method, GVariant* args) {
      return call(watcher.connection(), *item, item->path.c_str(), kItemInterface, method, args);
    };
    struct Case {
      const char* what;
      std::function<::testing::AssertionResult()> send;
      int shows;
      int quits;
    };
    const Case cases[] = {
        {"left click", [&] { return on_item("Activate", g_variant_new("(ii)", 10, 10)); }, 1, 0},
        {"middle click",
         [&] { return on_item("SecondaryActivate", g_variant_new("(ii)", 10, 10)); }, 0, 0},
        {"wheel", [&] { return on_item("Scroll", g_variant_new("(is)", 120, "vertical")); }, 0, 0},
        {"Show Brisvane clicked", [&] { return event(show, "clicked"); }, 1, 0},
        {"Quit Brisvane hovered", [&] { return event(quit, "hovered"); }, 0, 0},
        {"Quit Brisvane clicked", [&] { return event(quit, "clicked"); }, 0, 1},
        {"Show Brisvane clicked in a group",
         [&] {
           GVariantBuilder events;
           g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
           g_variant_builder_add(&events, "(isvu)", show, "clicked", g_variant_new_int32(0), 0u);
           return call(watcher.connection(), *item, menu.c_str(), kMenuInterface, "EventGroup",
                       g_variant_new("(a(isvu))", &events));
         },
         1, 0},
    };
    for (const Case& c : cases) {
      const int shows = counts.shows;
      const int quits = counts.quits;
      // The call returns once the main loop has handled it.
      EXPECT_TRUE(c.send()) << c.what;
      EXPECT_EQ(counts.shows - shows, c.shows) << c.what;
      EXPECT_EQ(counts.quits - quits, c.quits) << c.what;
    }
    EXPECT_FALSE(event(99, "clicked")) << "an unknown item is an error";
  });
}

TEST(Tray, FollowsTheWatcherAndItsHostComingAndGoing) {
  Counts counts;
  auto watcher = std::make_unique<TestWatcher>(Host::absent);
  with_tray(counts.actions(), [&](Tray& tray) {
    auto item = watcher->take_registration();
    ASSERT_TRUE(item);
    ASSERT_TRUE(watcher->wait_for_host_question(*item, 1));
    EXPECT_FALSE(shown_now(tray)) << "registered, but no host shows it";

    watcher->add_host();
    ASSERT_TRUE(watcher->wait_for_host_question(*item, 2));
    EXPECT_TRUE(shown_now(tray));

    watcher.reset();
    EXPECT_TRUE(eventually([&] { return !shown_now(tray); })) << "the watcher is gone";

    // A panel that starts again gets the item again.
    watcher = std::make_unique<TestWatcher>(Host::present);
    item = watcher->take_registration();
    ASSERT_TRUE(item) << "no registration with the new watcher";
    ASSERT_TRUE(watcher->wait_for_host_question(*item, 1));
    EXPECT_TRUE(shown_now(tray));
  });
  EXPECT_EQ(counts.shows, 0);
  EXPECT_EQ(counts.quits, 0);
}

// --- the window ---

class NoBridge final : public Bridge, private util::EventSink {
 public:
  void handle(std::string_view, Reply reply) override {
    reply(R"({"id": null, "ok": false, "error": "not served here"})");
  }
  std::uint64_t add_listener(Listener) override { return 1; }
  void remove_listener(std::uint64_t) override {}
  util::EventSink& events() override { return *this; }

 private:
  void do_emit(std::string_view, const util::OrderedJson&) noexcept override {}
};

// The widths of the mapped windows titled "Brisvane": the main window, and the XEmbed icon
// while a tray host holds it.
std::vector<int> mapped_widths() {
  std::vector<int> widths;
  std::istringstream ids(sh("xdotool search --onlyvisible --name '^Brisvane$' 2>/dev/null"));
  for (std::string id; std::getline(ids, id);) {
    std::istringstream lines(sh("xdotool getwindowgeometry --shell " + id));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("WIDTH=", 0) == 0) widths.push_back(std::atoi(line.c_str() + 6));
    }
  }
  return widths;
}

bool window_mapped() {
  for (const int width : mapped_widths()) {
    if (width >= 1000) return true;
  }
  return false;
}

bool xembed_icon_mapped() {
  for (const int width : mapped_widths()) {
    if (width > 0 && width < 100) return true;
  }
  return false;
}

// An XEmbed tray host (trayer) for one test, gone again after it.
class XEmbedTrayHost {
 public:
  XEmbedTrayHost() {
    const char* argv[] = {"trayer",      "--edge",        "top",      "--align", "right",
                          "--widthtype", "request",       "--height", "32",      "--SetDockType",
                          "true",        "--transparent", "false",    nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid_, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    const std::string problem = wait_for_virtual_desktop(10s, TrayHost::running);
    EXPECT_TRUE(problem.empty()) << problem;
  }
  ~XEmbedTrayHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    const std::string problem = wait_for_virtual_desktop(10s, TrayHost::absent);
    EXPECT_TRUE(problem.empty()) << problem;
  }

 private:
  GPid pid_ = 0;
};

// Runs the window on this thread and `body` on another; the window closes after it.
void with_window(const std::function<void(DesktopShell&)>& body) {
  const auto data_dir = std::filesystem::temp_directory_path() /
                        ("brisvane-tray-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  DesktopOptions options;
  options.data_dir = data_dir;
  options.assets = [](std::string_view) -> std::optional<ui_assets::Asset> {
    return ui_assets::Asset{"text/html; charset=utf-8", "<!doctype html><title>tray</title>"};
  };
  auto created = DesktopShell::create(std::move(options));
  ASSERT_TRUE(created) << created.error();
  auto& shell = *created.value();
  std::thread driver([&] {
    body(shell);
    shell.window_control().close();
  });
  NoBridge bridge;
  shell.run(bridge);
  driver.join();
  created.value().reset();
  remove_leftovers(data_dir);
}

TEST(TrayWindow, HideFailsAndTheWindowStaysWhenNoTrayShows) {
  struct Case {
    const char* desktop;
    std::optional<Host> watcher;  // none: no watcher at all
  };
  for (const Case& c : {Case{"no watcher, no XEmbed tray", std::nullopt},
                        Case{"a watcher without a host", Host::absent}}) {
    SCOPED_TRACE(c.desktop);
    std::unique_ptr<TestWatcher> watcher;
    if (c.watcher) watcher = std::make_unique<TestWatcher>(*c.watcher);
    with_window([&](DesktopShell& shell) {
      ASSERT_TRUE(eventually(window_mapped)) << "the window never showed";
      if (watcher) {
        const auto item = watcher->take_registration();
        ASSERT_TRUE(item);
        ASSERT_TRUE(watcher->wait_for_host_question(*item, 1));
      }
      auto& window = shell.window_control();
      const auto hidden = window.hide();
      ASSERT_FALSE(hidden.ok());
      EXPECT_EQ(hidden.error(), kNoTray);
      // A window that was hidden stays unmapped, so a mapped reading within a while shows it
      // was not; a single reading could miss the window while xdotool walks a changing tree.
      window.is_maximized();
      EXPECT_TRUE(eventually(window_mapped, 3s));
    });
  }
}

TEST(TrayWindow, TheItemsLeftClickShowsTheWindowHiddenToIt) {
  TestWatcher watcher(Host::present);
  with_window([&](DesktopShell& shell) {
    ASSERT_TRUE(eventually(window_mapped));
    const auto item = watcher.take_registration();
    ASSERT_TRUE(item);
    ASSERT_TRUE(watcher.wait_for_host_question(*item, 1));
    ASSERT_TRUE(shell.window_control().hide().ok());
    ASSERT_TRUE(eventually([] { return !window_mapped(); }));
    ASSERT_TRUE(call(watcher.connection(), *item, item->path.c_str(), kItemInterface, "Activate",
                     g_variant_new("(ii)", 0, 0)));
    EXPECT_TRUE(eventually(window_mapped));
  });
}

// On an X11 desktop with both, the item shows and the XEmbed icon stays out of the tray, so the
// icon is not there twice; without the watcher the XEmbed icon stands in.
TEST(TrayWindow, TheXEmbedIconStandsInOnlyWhileNoWatcherIs) {
  XEmbedTrayHost xembed;
  with_window([&](DesktopShell& shell) {
    ASSERT_TRUE(eventually(window_mapped));
    ASSERT_TRUE(eventually(xembed_icon_mapped)) << "no watcher yet: the XEmbed icon shows";

    auto watcher = std::make_unique<TestWatcher>(Host::present);
    const auto item = watcher->take_registration();
    ASSERT_TRUE(item);
    EXPECT_TRUE(eventually([] { return !xembed_icon_mapped(); })) << "the item shows instead";

    watcher.reset();
    EXPECT_TRUE(eventually(xembed_icon_mapped)) << "the watcher is gone";
    // The window can go to the tray through the XEmbed icon.
    EXPECT_TRUE(eventually([&] {
      if (!shell.window_control().hide().ok()) return false;
      shell.window_control().show();
      return true;
    }));
  });
}

const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

}  // namespace
}  // namespace brisvane::shell::desktop
