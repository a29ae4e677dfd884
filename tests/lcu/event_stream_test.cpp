#include "lcu/event_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "support/lcu_sim_process.hpp"
#include "util/base64.hpp"

namespace brisvane::lcu {
namespace {

using namespace std::chrono_literals;
using testsupport::Json;
using testsupport::LcuSimProcess;

TEST(RouteEvent, RoutesByTheEventsUriAndDropsEverythingElse) {
  struct Case {
    const char* frame;
    std::optional<Watched> expected;
  };
  const Case cases[] = {
      {"", std::nullopt},  // the empty frame after a subscribe
      {R"([8,"OnJsonApiEvent",{"data":"Lobby","eventType":"Update","uri":"/lol-gameflow/v1/gameflow-phase"}])",
       Watched::gameflow_phase},
      {R"([8,"OnJsonApiEvent",{"data":{"state":"InProgress"},"eventType":"Create","uri":"/lol-matchmaking/v1/ready-check"}])",
       Watched::ready_check},
      {R"([8,"OnJsonApiEvent",{"data":{"searchState":"Searching"},"eventType":"Update","uri":"/lol-matchmaking/v1/search"}])",
       Watched::search},
      {R"([8,"OnJsonApiEvent",{"data":{"actions":[]},"eventType":"Update","uri":"/lol-champ-select/v1/session"}])",
       Watched::champ_select_session},
      // Deletes come with null data, or none at all.
      {R"([8,"OnJsonApiEvent",{"data":null,"eventType":"Delete","uri":"/lol-champ-select/v1/session"}])",
       Watched::champ_select_session},
      {R"([8,"OnJsonApiEvent",{"eventType":"Delete","uri":"/lol-champ-select/v1/session"}])",
       Watched::champ_select_session},
      // A per-resource topic: the uri still decides.
      {R"([8,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",{"data":"None","eventType":"Update","uri":"/lol-gameflow/v1/gameflow-phase"}])",
       Watched::gameflow_phase},
      // Neighbours of the watched resources are other resources.
      {R"([8,"OnJsonApiEvent",{"data":{},"eventType":"Update","uri":"/lol-champ-select/v1/session/timer"}])",
       std::nullopt},
      {R"([8,"OnJsonApiEvent",{"data":{},"eventType":"Update","uri":"/lol-matchmaking/v1/ready-check/accept"}])",
       std::nullopt},
      {R"([8,"OnJsonApiEvent",{"data":{},"eventType":"Update","uri":"/lol-matchmaking/v1/search/errors"}])",
       std::nullopt},
      // Another resource whose data mentions a watched one.
      {R"([8,"OnJsonApiEvent",{"data":{"link":"/lol-champ-select/v1/session"},"eventType":"Update","uri":"/lol-chat/v1/me"}])",
       std::nullopt},
      // Not an event, not JSON, not a message.
      {R"([5,"OnJsonApiEvent",{"uri":"/lol-gameflow/v1/gameflow-phase"}])", std::nullopt},
      {R"([8,"OnJsonApiEvent",{"uri":"/lol-gameflow/v1/gameflow-phase")", std::nullopt},
      {R"({"uri":"/lol-gameflow/v1/gameflow-phase"})", std::nullopt},
      {R"([8,"OnJsonApiEvent",{"uri":7,"data":"/lol-gameflow/v1/gameflow-phase"}])", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto routed = route_event(c.frame);
    EXPECT_EQ(routed ? std::optional(routed->what) : std::nullopt, c.expected) << c.frame;
  }
}

std::string event_of(const char* uri, const char* data, const char* type = "Update") {
  return std::string(R"([8,"OnJsonApiEvent",{"data":)") + data + R"(,"eventType":")" + type +
         R"(","uri":")" + uri + R"("}])";
}

TEST(RouteEvent, TheTicksOfTheSearchAndTheReadyCheckSettleAlikeAndChangesDoNot) {
  constexpr const char* kSearchUri = "/lol-matchmaking/v1/search";
  constexpr const char* kReadyCheckUri = "/lol-matchmaking/v1/ready-check";
  // The search as the client re-sends it every second while it runs.
  constexpr const char* kSearching = R"({"errors":[],"estimatedQueueTime":93.5,
      "isCurrentlyInQueue":true,"lowPriorityData":{"penaltyTime":0.0,"penaltyTimeRemaining":0.0,
      "reason":""},"readyCheck":{"dodgeWarning":"None","playerResponse":"None",
      "state":"Invalid","timer":0.0},"searchState":"Searching","timeInQueue":12.0})";
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"the search a second later", event_of(kSearchUri, kSearching),
       event_of(kSearchUri, R"({"errors":[],"estimatedQueueTime":91.0,
      "isCurrentlyInQueue":true,"lowPriorityData":{"penaltyTime":0.0,"penaltyTimeRemaining":0.0,
      "reason":""},"readyCheck":{"dodgeWarning":"None","playerResponse":"None",
      "state":"Invalid","timer":0.0},"searchState":"Searching","timeInQueue":13.0})"),
       true},
      {"the search found a game", event_of(kSearchUri, kSearching),
       event_of(kSearchUri, R"({"errors":[],"estimatedQueueTime":93.5,
      "isCurrentlyInQueue":true,"lowPriorityData":{"penaltyTime":0.0,"penaltyTimeRemaining":0.0,
      "reason":""},"readyCheck":{"dodgeWarning":"None","playerResponse":"None",
      "state":"InProgress","timer":0.0},"searchState":"Found","timeInQueue":13.0})"),
       false},
      {"a penalty counting down",
       event_of(kSearchUri, R"({"errors":[{"errorType":"QUEUE_DODGER","id":1,
      "penaltyTimeRemaining":284.7}],"searchState":"Error"})"),
       event_of(kSearchUri, R"({"errors":[{"errorType":"QUEUE_DODGER","id":1,
      "penaltyTimeRemaining":283.7}],"searchState":"Error"})"),
       true},
      {"a new error", event_of(kSearchUri, R"({"errors":[],"searchState":"Searching"})"),
       event_of(kSearchUri, R"({"errors":[{"errorType":"QUEUE_DODGER","id":1,
      "penaltyTimeRemaining":284.7}],"searchState":"Error"})"),
       false},
      {"the search ended", event_of(kSearchUri, kSearching), event_of(kSearchUri, "null", "Delete"),
       false},
      {"the ready check a second later",
       event_of(kReadyCheckUri, R"({"playerResponse":"None","state":"InProgress","timer":3.0})"),
       event_of(kReadyCheckUri, R"({"playerResponse":"None","state":"InProgress","timer":4.0})"),
       true},
      {"the ready check accepted",
       event_of(kReadyCheckUri, R"({"playerResponse":"None","state":"InProgress","timer":3.0})"),
       event_of(kReadyCheckUri,
                R"({"playerResponse":"Accepted","state":"InProgress","timer":3.0})"),
       false},
      // Only numbers are clocks: a text under such a name is a change like any other.
      {"a text named like a clock",
       event_of(kReadyCheckUri, R"({"state":"InProgress","timerState":"running"})"),
       event_of(kReadyCheckUri, R"({"state":"InProgress","timerState":"stopped"})"), false},
  };
  for (const Case& c : cases) {
    const auto first = route_event(c.first);
    const auto second = route_event(c.second);
    ASSERT_TRUE(first && second) << c.what;
    ASSERT_TRUE(first->settled && second->settled) << c.what;
    EXPECT_EQ(*first->settled == *second->settled, c.same) << c.what;
  }
  // The other resources change whenever they are sent.
  const auto phase = route_event(event_of("/lol-gameflow/v1/gameflow-phase", R"("InProgress")"));
  ASSERT_TRUE(phase);
  EXPECT_EQ(phase->settled, std::nullopt);
}

// What a listener heard, for waiting on from the test's thread.
class Heard {
 public:
  EventSource::Listener listener() {
    return [this](Watched what) {
      {
        std::lock_guard lock(mutex_);
        heard_.push_back(what);
      }
      changed_.notify_all();
    };
  }
  bool wait_for(Watched what, std::size_t from = 0, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (std::size_t i = from; i < heard_.size(); ++i) {
        if (heard_[i] == what) return true;
      }
      return false;
    });
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return heard_.size();
  }
  std::vector<Watched> all() const {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  // What was heard of the resources, without the stream's own comings and goings.
  std::vector<Watched> changes() const {
    std::vector<Watched> out = all();
    std::erase(out, Watched::connection);
    return out;
  }
  std::size_t count(Watched what) const {
    const auto heard = all();
    return static_cast<std::size_t>(std::count(heard.begin(), heard.end(), what));
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Watched> heard_;
};

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

LcuCredentials credentials_of(const LcuSimProcess& sim, const std::string& token) {
  return {static_cast<std::uint16_t>(sim.port()), util::base64_encode("riot:" + token)};
}

// Short retries, so a test that waits for a reconnection waits milliseconds.
EventStreamOptions quick() {
  EventStreamOptions options;
  options.first_retry = 20ms;
  options.last_retry = 100ms;
  return options;
}

class EventStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new LcuSimProcess(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    sim_->reset();
    sim_->withhold_events(false);
  }

  static LcuSimProcess* sim_;
  Heard heard_;
};

LcuSimProcess* EventStreamTest::sim_ = nullptr;

TEST_F(EventStreamTest, SubscribesAndAnnouncesEachWatchedChange) {
  ClientEventStream stream(sim_->ca_pem(), heard_.listener(), quick());
  stream.follow(credentials_of(*sim_, sim_->token()));
  ASSERT_TRUE(eventually([&] { return stream.live(); }));
  ASSERT_TRUE(sim_->wait_for_subscribers(1));

  sim_->phase("ReadyCheck");
  EXPECT_TRUE(heard_.wait_for(Watched::gameflow_phase));
  EXPECT_TRUE(heard_.wait_for(Watched::ready_check));
  const std::size_t before_session = heard_.size();
  sim_->put_session(Json{{"localPlayerCellId", 0}, {"actions", Json::array()}});
  EXPECT_TRUE(heard_.wait_for(Watched::champ_select_session, before_session));
  // Leaving champion select deletes the session: announced too.
  const std::size_t before_delete = heard_.size();
  sim_->phase("InProgress");
  EXPECT_TRUE(heard_.wait_for(Watched::champ_select_session, before_delete));
  EXPECT_EQ(stream.subscriptions(), 1);
}

TEST_F(EventStreamTest, OtherResourcesAndLargeFramesKeepTheStreamUp) {
  ClientEventStream stream(sim_->ca_pem(), heard_.listener(), quick());
  stream.follow(credentials_of(*sim_, sim_->token()));
  ASSERT_TRUE(sim_->wait_for_subscribers(1));

  const std::string big(3 * 1024 * 1024, 'x');
  sim_->publish_event(
      {{"uri", "/lol-chat/v1/conversations"}, {"data", {{"blob", big}}}, {"repeat", 4}});
  // A session of several megabytes is still an announcement.
  sim_->publish_event({{"uri", "/lol-champ-select/v1/session"},
                       {"data", {{"blob", big}}},
                       {"eventType", "Update"}});
  EXPECT_TRUE(heard_.wait_for(Watched::champ_select_session, 0, 10s));
  for (Watched w : heard_.changes()) EXPECT_EQ(w, Watched::champ_select_session);
  EXPECT_TRUE(stream.live());
  EXPECT_EQ(stream.subscriptions(), 1);
}

TEST_F(EventStreamTest, ASearchThatOnlyTicksIsAnnouncedOnce) {
  ClientEventStream stream(sim_->ca_pem(), heard_.listener(), quick());
  stream.follow(credentials_of(*sim_, sim_->token()));
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  const auto search = [](const char* state, double in_queue) {
    return Json{{"uri", "/lol-matchmaking/v1/search"},
                {"eventType", "Update"},
                {"data",
                 {{"errors", Json::array()},
                  {"estimatedQueueTime", 93.5},
                  {"readyCheck", {{"state", "Invalid"}, {"timer", 0.0}}},
                  {"searchState", state},
                  {"timeInQueue", in_queue}}}};
  };
  for (int second = 1; second <= 10; ++second) sim_->publish_event(search("Searching", second));
  sim_->publish_event(search("Found", 11));
  // Frames arrive in order: once the phase is heard, every search frame before it was read.
  sim_->publish_event({{"uri", "/lol-gameflow/v1/gameflow-phase"}, {"data", "ReadyCheck"}});
  ASSERT_TRUE(heard_.wait_for(Watched::gameflow_phase));
  EXPECT_EQ(heard_.count(Watched::search), 2u);
  EXPECT_EQ(heard_.count(Watched::connection), 1u);
}

TEST_F(EventStreamTest, WithheldEventsLeaveTheStreamSilent) {
  sim_->withhold_events(true);
  ClientEventStream stream(sim_->ca_pem(), heard_.listener(), quick());
  stream.follow(credentials_of(*sim_, sim_->token()));
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  sim_->phase("Lobby");
  ASSERT_TRUE(sim_->wait_for_phase("Lobby"));
  // Released again, the next change is heard: the silence was the switch, not a dead stream.
  sim_->withhold_events(false);
  sim_->phase("Matchmaking");
  ASSERT_TRUE(heard_.wait_for(Watched::gameflow_phase));
  EXPECT_EQ(heard_.changes().front(), Watched::gameflow_phase);
  EXPECT_TRUE(stream.live());
}

TEST_F(EventStreamTest, RefusedUpgradeOrUntrustedCertificateNeverGoesLive) {
  struct Case {
    const char* what;
    std::string root;
    std::string token;
  };
  const Case cases[] = {
      {"wrong token", sim_->ca_pem(), "not-the-token"},
      // Every simulator makes a CA of its own.
      {"another root", LcuSimProcess().ca_pem(), sim_->token()},
      {"no root", "", sim_->token()},
  };
  for (const Case& c : cases) {
    Heard heard;
    ClientEventStream stream(c.root, heard.listener(), quick());
    stream.follow(credentials_of(*sim_, c.token));
    // Several attempts go by at these retry times; none may subscribe.
    std::this_thread::sleep_for(300ms);
    sim_->phase("Lobby");
    EXPECT_FALSE(stream.live()) << c.what;
    EXPECT_EQ(stream.subscriptions(), 0) << c.what;
    EXPECT_EQ(sim_->events_state()["subscribers"], 0) << c.what;
    // The right credentials, followed later, connect at once.
    if (c.root == sim_->ca_pem()) {
      stream.follow(credentials_of(*sim_, sim_->token()));
      EXPECT_TRUE(eventually([&] { return stream.live(); })) << c.what;
    }
    sim_->phase("None");
  }
}

TEST_F(EventStreamTest, ClientRestartClosesTheStreamAndNewCredentialsBringItBack) {
  LcuSimProcess sim;
  Heard heard;
  ClientEventStream stream(sim.ca_pem(), heard.listener(), quick());
  stream.follow(credentials_of(sim, sim.token()));
  ASSERT_TRUE(sim.wait_for_subscribers(1));
  ASSERT_TRUE(eventually([&] { return stream.live(); }));

  // Each subscription and its loss are told: a listener knows when to stop relying on the stream.
  EXPECT_TRUE(heard.wait_for(Watched::connection));
  std::size_t before = heard.size();
  sim.restart();
  EXPECT_TRUE(eventually([&] { return !stream.live(); }));
  EXPECT_TRUE(heard.wait_for(Watched::connection, before));
  before = heard.size();
  stream.follow(credentials_of(sim, sim.token()));
  ASSERT_TRUE(sim.wait_for_subscribers(1));
  EXPECT_TRUE(heard.wait_for(Watched::connection, before));
  before = heard.size();
  sim.phase("Lobby");
  EXPECT_TRUE(heard.wait_for(Watched::gameflow_phase, before));
  EXPECT_EQ(stream.subscriptions(), 2);
}

}  // namespace
}  // namespace brisvane::lcu
