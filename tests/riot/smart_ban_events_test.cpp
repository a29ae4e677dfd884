// record_smart_ban_event through the bridge against a loopback companion service.
#include <gtest/gtest.h>

#include <mutex>

#include "net/loopback_server.hpp"
#include "riot/riot_bridge.hpp"

namespace brisvane::riot {
namespace {

using nlohmann::ordered_json;
using util::Json;

// GoogleTest builds a new fixture for each test, so the recorded requests and the default answer
// start afresh every time.
class SmartBanEvents : public ::testing::Test {
 protected:
  // The route is registered before the server starts, and the bridge comes last because its
  // configuration takes the server's address.
  void SetUp() override {
    server_.server().Post(
        "/smart-bans/events", [this](const httplib::Request& req, httplib::Response& res) {
          // The handler runs on a server thread. The tests change the answer and read the lists
          // between calls of send(), which returns once the reply is in.
          std::lock_guard lock(mutex_);
          bodies_.push_back(req.body);
          // A missing header is recorded as "(none)", so it can't be confused with one that was
          // sent empty.
          authorizations_.push_back(
              req.has_header("Authorization") ? req.get_header_value("Authorization") : "(none)");
          res.status = status_;
          res.set_content(answer_, content_type_);
        });
    server_.start();
    RiotConfig config;
    config.companion_base_url = server_.base_url();
    bridge_ = std::make_unique<testing::RiotBridge>(config);
  }

  ordered_json send(const std::string& token, bool analytics) {
    return bridge_->value("record_smart_ban_event",
                          {{"idToken", token},
                           {"uid", "U1"},
                           {"anonymousId", "anon-7"},
                           {"eventType", "suggestion_used"},
                           {"analyticsEnabled", analytics},
                           {"payload", {{"champion", "Zed"}, {"rank", 2}}}});
  }

  // Members are destroyed in reverse order: the bridge first, then the server, and last the
  // strings, lists and mutex that the handler reaches through this. Keep the server below them.
  std::mutex mutex_;
  std::vector<std::string> bodies_, authorizations_;
  int status_ = 200;
  std::string answer_ = R"({"success": true, "stored": "e-1"})";
  std::string content_type_ = "application/json";
  testing::LoopbackServer server_;
  std::unique_ptr<testing::RiotBridge> bridge_;
};

// The bridge answers by itself here, and the empty list shows that no request reached the service.
TEST_F(SmartBanEvents, AnalyticsOffSendsNothing) {
  EXPECT_EQ(send("T", false), ordered_json({{"success", true}, {"skipped", true}}));
  EXPECT_TRUE(bodies_.empty());
}

// A JSON body is handed on whatever the status, even a 500 or a bare array. For other bodies the
// bridge makes up the answer, and success follows the status: false for 502, true for 204.
TEST_F(SmartBanEvents, AnswersPassThroughWhenJsonElseTheStatusIsReported) {
  struct Case {
    int status;
    std::string body, type;
    ordered_json expected;
  };
  // Comparing ordered_json objects takes key order into account. The passed-through answers are
  // expected with sorted keys, so "stored" precedes "success" although the service sent them the
  // other way round.
  const Case cases[] = {
      {200, R"({"success": true, "stored": "e-1"})", "application/json",
       ordered_json::parse(R"({"stored": "e-1", "success": true})")},
      {500, R"({"success": false, "message": "database down"})", "application/json",
       ordered_json::parse(R"({"message": "database down", "success": false})")},
      {201, "[1, 2]", "application/json", ordered_json::parse("[1, 2]")},
      {502, "<html><body>Bad gateway</body></html>", "text/html",
       ordered_json({{"success", false}, {"message", "Analytics server returned HTTP 502."}})},
      {204, "", "text/plain",
       ordered_json({{"success", true}, {"message", "Analytics server returned HTTP 204."}})},
  };
  for (const auto& c : cases) {
    status_ = c.status;
    answer_ = c.body;
    content_type_ = c.type;
    EXPECT_EQ(send("T", true), c.expected) << c.status;
  }
  ASSERT_FALSE(bodies_.empty());
  // The token is absent from the body; it travels in the Authorization header alone.
  EXPECT_EQ(Json::parse(bodies_.back()),
            Json::parse(R"({"uid": "U1", "anonymousId": "anon-7", "eventType": "suggestion_used",
                            "analyticsEnabled": true, "payload": {"champion": "Zed", "rank": 2}})"));
}

// A token of spaces and tabs counts as none, and then the header is left out altogether instead of
// carrying an empty Bearer value.
TEST_F(SmartBanEvents, BearerOnlyForANonBlankToken) {
  send("ID-TOKEN", true);
  send(" \t", true);
  send("", true);
  EXPECT_EQ(authorizations_, (std::vector<std::string>{"Bearer ID-TOKEN", "(none)", "(none)"}));
}

TEST_F(SmartBanEvents, AnUnreachableServiceIsAFailedRequest) {
  RiotConfig config;
  config.companion_base_url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
  testing::RiotBridge offline(config);
  auto answer = offline.value("record_smart_ban_event", {{"idToken", ""},
                                                         {"uid", "U1"},
                                                         {"anonymousId", "a"},
                                                         {"eventType", "e"},
                                                         {"analyticsEnabled", true},
                                                         {"payload", nullptr}});
  EXPECT_EQ(answer["success"], false);
  // Searching backwards from position 0 can match just at the start, so this checks the prefix and
  // leaves the transport's own wording open.
  EXPECT_EQ(answer["message"].get<std::string>().rfind("Analytics request failed: ", 0), 0u);
}

}  // namespace
}  // namespace brisvane::riot
