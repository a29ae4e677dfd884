#include "shell/bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>

#include "platform/url_opener.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/bridge_client.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/serve/serve_window_control.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;
using testing::call;
using testing::call_raw;
using testing::command;
using testing::shell_op;

// One argument of every kind; the handler answers the arguments it was given.
CommandSpec probe() {
  return {"probe",
          {{"t", ArgKind::text},
           {"b", ArgKind::boolean},
           {"s", ArgKind::signed_integer},
           {"u", ArgKind::unsigned_integer},
           {"ta", ArgKind::text_array},
           {"oa", ArgKind::object_array, {"name", "key"}},
           {"o", ArgKind::object},
           {"a", ArgKind::any}},
          Mode::asynchronous,
          [](const Args& args) -> CommandResult {
            ResultJson echo;
            echo["t"] = args.text("t");
            echo["b"] = args.boolean("b");
            echo["s"] = args.signed_integer("s");
            echo["u"] = args.unsigned_integer("u");
            echo["ta"] = args.texts("ta");
            echo["oa"] = args.json("oa");
            echo["o"] = args.json("o");
            echo["a"] = args.json("a");
            return echo;
          }};
}

json valid_probe_args() {
  return {{"t", ""},
          {"b", false},
          {"s", -5},
          {"u", 0},
          {"ta", json::array({"x"})},
          {"oa", json::array({{{"name", "Ahri"}, {"key", "Ahri"}}})},
          {"o", json::object()},
          {"a", nullptr}};
}

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : dispatcher_(table(), shell_operations(window_), hub_) {}

  CommandTable table() {
    CommandTable t;
    t.add(probe());
    t.add({"fixed_record", {}, Mode::asynchronous, [](const Args&) -> CommandResult {
             ResultJson record;
             record["success"] = true;
             record["message"] = "Done.";
             record["alpha"] = 1;
             return record;
           }});
    t.add({"run_time_object", {}, Mode::asynchronous, [](const Args&) -> CommandResult {
             json object;
             object["zeta"] = 1;
             object["alpha"] = 2;
             return ResultJson(object);
           }});
    t.add({"rejecting", {}, Mode::asynchronous, [](const Args&) {
             return CommandResult::failure("LCU not found");
           }});
    t.add({"throws_std", {}, Mode::asynchronous, [](const Args&) -> CommandResult {
             throw std::runtime_error("boom");
           }});
    t.add({"throws_other", {}, Mode::asynchronous, [](const Args&) -> CommandResult { throw 7; }});
    t.add({"reads_undeclared", {}, Mode::asynchronous, [](const Args& args) -> CommandResult {
             return ResultJson(args.text("nope"));
           }});
    t.add({"invalid_utf8", {}, Mode::asynchronous, [](const Args&) -> CommandResult {
             return ResultJson(
                 std::string("a\xff"
                             "b"));
           }});
    t.add({"sync", {}, Mode::synchronous, [](const Args&) -> CommandResult {
             return ResultJson("sync");
           }});
    t.add({"waits_for_release", {}, Mode::asynchronous, [this](const Args&) -> CommandResult {
             release_.wait();
             return ResultJson("slow");
           }});
    t.add({"releases", {}, Mode::asynchronous, [this](const Args&) -> CommandResult {
             release_.count_down();
             return ResultJson("fast");
           }});
    return t;
  }

  std::latch release_{1};
  AttachedWindow window_;
  EventHub hub_;
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, EveryArgumentKindIsReadFromItsKey) {
  auto args = valid_probe_args();
  args["unknownKey"] = "ignored";
  args["s"] = std::numeric_limits<std::int64_t>::max();
  args["u"] = std::numeric_limits<std::uint64_t>::max();
  args["oa"][0]["extra"] = 3;
  const auto answer = command(dispatcher_, "probe", args, 42);
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["id"], 42);
  EXPECT_EQ(answer["value"]["s"], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(answer["value"]["u"], std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(answer["value"]["oa"][0]["extra"], 3);
  EXPECT_FALSE(answer["value"].contains("unknownKey"));
}

TEST_F(DispatcherTest, AnyAcceptsObjectArrayAndNull) {
  for (const json& value : {json::object({{"k", 1}}), json::array({1, "x"}), json(nullptr)}) {
    auto args = valid_probe_args();
    args["a"] = value;
    const auto answer = command(dispatcher_, "probe", args);
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["value"]["a"], value);
  }
}

TEST_F(DispatcherTest, EveryMissingKeyIsRejectedNamingCommandAndKey) {
  for (const auto& key : {"t", "b", "s", "u", "ta", "oa", "o", "a"}) {
    auto args = valid_probe_args();
    args.erase(key);
    const auto answer = command(dispatcher_, "probe", args);
    EXPECT_EQ(answer["ok"], false) << key;
    EXPECT_EQ(answer["error"], std::string("invalid args `") + key +
                                   "` for command `probe`: missing required key `" + key + "`");
  }
}

TEST_F(DispatcherTest, MistypedValuesAreRejectedNamingCommandAndKey) {
  struct Case {
    const char* key;
    json value;
    const char* expected;
  };
  const Case cases[] = {
      {"t", 5, "expected a string"},
      {"t", nullptr, "expected a string"},
      {"b", "true", "expected a boolean"},
      {"b", 1, "expected a boolean"},
      {"s", 1.5, "expected a signed integer"},
      {"s", 2.0, "expected a signed integer"},
      {"s", "1", "expected a signed integer"},
      {"s", json::parse("9223372036854775808"), "expected a signed integer"},
      {"u", -1, "expected an unsigned integer"},
      {"u", 0.5, "expected an unsigned integer"},
      {"u", true, "expected an unsigned integer"},
      {"ta", "x", "expected an array of strings"},
      {"ta", json::array({"x", 1}), "expected an array of strings"},
      {"oa", json::array({1}), "expected an array of objects with string members"},
      {"oa", json::array({{{"name", "Ahri"}}}), "expected an array of objects with string members"},
      {"oa", json::array({{{"name", "Ahri"}, {"key", 103}}}),
       "expected an array of objects with string members"},
      {"o", json::array(), "expected an object"},
      {"o", nullptr, "expected an object"},
  };
  for (const auto& c : cases) {
    auto args = valid_probe_args();
    args[c.key] = c.value;
    const auto answer = command(dispatcher_, "probe", args);
    EXPECT_EQ(answer["ok"], false) << c.key << " " << c.value;
    EXPECT_EQ(answer["error"],
              std::string("invalid args `") + c.key + "` for command `probe`: " + c.expected)
        << c.value;
  }
}

TEST_F(DispatcherTest, ResultMembersKeepRecordOrderOrSortedOrder) {
  EXPECT_EQ(call_raw(dispatcher_, R"({"id":1,"kind":"command","name":"fixed_record"})"),
            R"({"id":1,"ok":true,"value":{"success":true,"message":"Done.","alpha":1}})");
  EXPECT_EQ(call_raw(dispatcher_, R"({"id":2,"kind":"command","name":"run_time_object"})"),
            R"({"id":2,"ok":true,"value":{"alpha":2,"zeta":1}})");
}

TEST_F(DispatcherTest, FailuresAndExceptionsBecomeRejections) {
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"rejecting", "LCU not found"},
      {"throws_std", "command `throws_std` failed: boom"},
      {"throws_other", "command `throws_other` failed"},
      {"reads_undeclared", "command `reads_undeclared` failed: argument `nope` was not declared"},
  };
  for (const auto& c : cases) {
    const auto answer = command(dispatcher_, c.name, json::object(), 9);
    EXPECT_EQ(answer, json({{"id", 9}, {"ok", false}, {"error", c.error}})) << c.name;
  }
  // The dispatcher goes on serving after a throwing handler.
  EXPECT_EQ(command(dispatcher_, "sync")["value"], "sync");
}

TEST_F(DispatcherTest, InvalidUtf8InAResultStillAnswers) {
  const auto answer = command(dispatcher_, "invalid_utf8");
  EXPECT_EQ(answer["value"],
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(DispatcherTest, MalformedMessagesAreAnsweredWithAnError) {
  struct Case {
    std::string message;
    json id;
  };
  const Case cases[] = {
      {"not json", nullptr},
      {"[1]", nullptr},
      {R"({"kind":"command","name":"sync"})", nullptr},
      {R"({"id":{},"kind":"command","name":"sync"})", nullptr},
      {R"({"id":3,"kind":"other","name":"sync"})", 3},
      {R"({"id":"a","name":"sync"})", "a"},
      {R"({"id":4,"kind":"command"})", 4},
      {R"({"id":5,"kind":"command","name":"probe","args":[]})", 5},
      {R"({"id":6,"kind":"command","name":"no_such_command"})", 6},
      {R"({"id":7,"kind":"command","name":"app.version"})", 7},
      {R"({"id":8,"kind":"shell","name":"probe"})", 8},
      // Nested deep enough to overflow the stack when the arguments are copied.
      {R"({"id":9,"kind":"command","name":"probe","args":{"any":)" + std::string(20000, '[') +
           std::string(20000, ']') + "}}",
       nullptr},
      // Not one JSON text: what follows the NUL must not be ignored.
      {std::string(R"({"id":10,"kind":"command","name":"sync"})") + '\0' + "junk", nullptr},
  };
  for (const auto& c : cases) {
    const auto answer = json::parse(call_raw(dispatcher_, c.message));
    EXPECT_EQ(answer["id"], c.id) << c.message;
    EXPECT_EQ(answer["ok"], false) << c.message;
    EXPECT_TRUE(answer["error"].is_string()) << c.message;
  }
}

TEST_F(DispatcherTest, ASynchronousEntryAnswersBeforeHandleReturns) {
  bool answered = false;
  dispatcher_.handle(R"({"id":1,"kind":"command","name":"sync"})",
                     [&](std::string) { answered = true; });
  EXPECT_TRUE(answered);
}

TEST_F(DispatcherTest, ASlowCommandDoesNotHoldUpALaterOne) {
  // The first command finishes only once the second has run: with the commands run one after
  // the other, neither would answer.
  auto slow = std::async(std::launch::async, [this] {
    return command(dispatcher_, "waits_for_release", json::object(), 1);
  });
  EXPECT_EQ(command(dispatcher_, "releases", json::object(), 2)["value"], "fast");
  EXPECT_EQ(slow.get()["value"], "slow");
}

// Payload members keep the order they were built in.
TEST_F(DispatcherTest, EventsReachEveryListenerUntilRemoved) {
  std::vector<std::string> first, second;
  const auto id = dispatcher_.add_listener([&](const std::string& m) { first.push_back(m); });
  dispatcher_.add_listener([&](const std::string& m) { second.push_back(m); });
  dispatcher_.events().emit("auto-status",
                            {{"running", true}, {"message", "Hi"}, {"phase", "lobby"}});
  dispatcher_.remove_listener(id);
  dispatcher_.events().emit("auto-accept-fired", true);
  const std::vector<std::string> expected_first = {
      R"({"event":"auto-status","payload":{"running":true,"message":"Hi","phase":"lobby"}})"};
  EXPECT_EQ(first, expected_first);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1], R"({"event":"auto-accept-fired","payload":true})");
}

TEST_F(DispatcherTest, ShellOperationsNeedTheWindowOnceTheyTouchIt) {
  EXPECT_EQ(shell_op(dispatcher_, "app.version")["value"], "1.0.68");
  EXPECT_EQ(shell_op(dispatcher_, "window.minimize")["error"], "Main window was not found.");

  ServeWindowControl window;
  window_.attach(&window);
  for (const auto* name : {"window.minimize", "window.toggle_maximize", "window.start_dragging"}) {
    EXPECT_EQ(shell_op(dispatcher_, name), json({{"id", 1}, {"ok", true}, {"value", nullptr}}));
  }
  EXPECT_EQ(shell_op(dispatcher_, "window.is_maximized")["value"], false);
  EXPECT_EQ(shell_op(dispatcher_, "process.exit", {{"code", 1.5}})["ok"], false);
  EXPECT_EQ(shell_op(dispatcher_, "process.exit", {{"code", 1LL << 40}})["ok"], false);
  EXPECT_EQ(shell_op(dispatcher_, "process.exit", {{"code", 3}})["ok"], true);
  const std::vector<std::string> expected = {"window.minimize", "window.toggle_maximize",
                                             "window.start_dragging", "window.is_maximized",
                                             "process.exit"};
  EXPECT_EQ(window.calls(), expected);
  window_.attach(nullptr);
}

TEST_F(DispatcherTest, OpenUrlRefusesSchemesOtherThanWebMailAndPhone) {
  const auto answer = shell_op(dispatcher_, "opener.open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_EQ(answer, json({{"id", 1}, {"ok", false}, {"error", platform::kUrlRefused}}));
}

// Answers that arrive on pool threads, with a bounded wait for a number of them.
class Answers {
 public:
  Bridge::Reply reply() {
    return [this](std::string text) {
      std::lock_guard lock(mutex_);
      texts_.push_back(json::parse(text));
      changed_.notify_all();
    };
  }
  std::vector<json> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return texts_.size() >= count; });
    return texts_;
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return texts_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<json> texts_;
};

TEST(DispatcherLanes, AFullLaneRejectsAtOnceWhileTheOtherLanesAnswer) {
  std::latch release{1};
  const auto blocks = [&release](const Args&) -> CommandResult {
    release.wait();
    return ResultJson("done");
  };
  CommandTable table;
  table.add({"network", {}, Mode::asynchronous, blocks});
  table.add({"local_work", {}, Mode::local, blocks});
  table.add({"control", {}, Mode::synchronous, [](const Args&) -> CommandResult {
               return ResultJson("control");
             }});
  AttachedWindow window;
  EventHub hub;
  // Two threads and one call waiting on the network lane; one thread, no room to wait, local.
  Dispatcher dispatcher(std::move(table), shell_operations(window), hub, {{2, 3}, {1, 1}});
  const auto message = [](const std::string& name, int id) {
    return json({{"id", id}, {"kind", "command"}, {"name", name}}).dump();
  };

  Answers held;
  for (int id = 1; id <= 3; ++id) dispatcher.handle(message("network", id), held.reply());
  dispatcher.handle(message("local_work", 4), held.reply());
  EXPECT_EQ(held.size(), 0u);

  // Past the limit a call is answered before handle() returns, never queued or dropped.
  const json too_many = {{"id", 5}, {"ok", false}, {"error", kTooManyRequests}};
  Answers rejected;
  dispatcher.handle(message("network", 5), rejected.reply());
  dispatcher.handle(message("local_work", 5), rejected.reply());
  EXPECT_EQ(rejected.wait_for(2), std::vector<json>({too_many, too_many}));
  EXPECT_EQ(command(dispatcher, "control")["value"], "control");

  release.count_down();
  const auto answers = held.wait_for(4);
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& answer : answers) EXPECT_EQ(answer["value"], "done") << answer;
  // Every answered call gave its place back.
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(command(dispatcher, "network", json::object(), round)["value"], "done");
    EXPECT_EQ(command(dispatcher, "local_work", json::object(), round)["value"], "done");
  }
}

TEST(CommandTable, ANameIsRegisteredOnce) {
  CommandTable table;
  table.add(probe());
  EXPECT_THROW(table.add(probe()), std::logic_error);
}

}  // namespace
}  // namespace brisvane::shell
