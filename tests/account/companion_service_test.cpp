/*
 * Checks the calls to the companion service from both ends: the requests as a loopback HTTP server
 * receives them, and the answers as the caller gets them back. The fixture's server takes GET and
 * POST on whatever path, records what arrived in seen_ and replies with status_ and answer_, which
 * a test sets before it sends. One test runs a table of built calls and then compares the recorded
 * requests with it; the other varies the answer and ends with an address where the connection
 * fails.
 */
#include "account/companion_service.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "net/loopback_server.hpp"

namespace brisvane::account {
namespace {

using namespace std::chrono_literals;
using util::Json;

struct Seen {
  std::string method, path, authorization, content_type, body;
};

class CompanionService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs on a server thread, so the lock covers the use of seen_, status_ and answer_ together,
    // and one request is recorded whole before the next.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      seen_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                       req.get_header_value("Content-Type"), req.body});
      res.status = status_;
      res.set_content(answer_, "application/json");
    };
    // The pattern matches whatever path is asked for, so a wrong path is recorded and fails the
    // comparison instead of ending as a 404.
    server_.server().Get(".*", record);
    server_.server().Post(".*", record);
    server_.start();
    base_ = "http://127.0.0.1:" + std::to_string(server_.port());
  }

  std::mutex mutex_;
  std::vector<Seen> seen_;
  int status_ = 200;
  std::string answer_ = R"({"success": true})";
  // Declared after the members the handler uses, so it is destroyed before them.
  testing::LoopbackServer server_;
  std::string base_;
};

TEST_F(CompanionService, EachCallHasItsPathBodyHeadersAndLimits) {
  struct Case {
    CompanionCall call;
    const char* method;
    const char* path;
    const char* body;  // "" for none
    const char* authorization;
    std::chrono::milliseconds connect, total;
  };
  const Json payload = {{"champion", "Zed"}};
  const Case cases[] = {
      {wake_up_call(), "GET", "/status", "", "", 45s, 45s},
      {request_verification_code_call("ID"), "POST", "/email-verification/request",
       R"({"idToken":"ID"})", "", 15s, 60s},
      {confirm_verification_code_call("ID", " 012345"), "POST", "/email-verification/confirm",
       R"({"code":" 012345","idToken":"ID"})", "", 15s, 60s},
      {exchange_google_code_call("C0DE", "http://127.0.0.1:9876/callback"), "POST",
       "/google-oauth/exchange",
       R"({"code":"C0DE","redirectUri":"http://127.0.0.1:9876/callback"})", "", 0ms, 0ms},
      {smart_ban_event_call("u1", "anon", "ban_suggested", true, payload, "ID"), "POST",
       "/smart-bans/events",
       R"({"analyticsEnabled":true,"anonymousId":"anon","eventType":"ban_suggested",)"
       R"("payload":{"champion":"Zed"},"uid":"u1"})",
       "Bearer ID", 8s, 20s},
      {smart_ban_event_call("", "anon", "e", false, payload, ""), "POST", "/smart-bans/events",
       R"({"analyticsEnabled":false,"anonymousId":"anon","eventType":"e",)"
       R"("payload":{"champion":"Zed"},"uid":""})",
       "", 8s, 20s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call.connect_timeout, c.connect) << c.path;
    EXPECT_EQ(c.call.total_timeout, c.total) << c.path;
    auto outcome = send_companion_call(base_, c.call);
    ASSERT_TRUE(outcome.ok()) << c.path;
    EXPECT_EQ(outcome.value().json, Json::parse(answer_));
  }
  // A fatal check, as seen_[i] is paired with cases[i] below; the calls went out one at a time in
  // table order.
  ASSERT_EQ(seen_.size(), std::size(cases));
  for (std::size_t i = 0; i < seen_.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(seen_[i].method, c.method) << c.path;
    EXPECT_EQ(seen_[i].path, c.path);
    EXPECT_EQ(seen_[i].body, c.body) << c.path;
    EXPECT_EQ(seen_[i].authorization, c.authorization) << c.path;
    if (*c.body != '\0') EXPECT_EQ(seen_[i].content_type, "application/json") << c.path;
  }
}

TEST_F(CompanionService, AnswersKeepTheirStatusAndAreJsonOnlyWhenTheyParse) {
  struct Case {
    int status;
    std::string body;
    bool json;
  };
  const Case cases[] = {
      {200, R"({"verified": true})", true},
      {502, "<html>Bad gateway</html>", false},
      {400, R"({"error": "invalid_grant"})", true},
      {204, "", false},
  };
  for (const auto& c : cases) {
    status_ = c.status;
    answer_ = c.body;
    auto outcome = send_companion_call(base_, request_verification_code_call("ID"));
    // An answer with an error status still counts as ok(): 502 arrives as a status without json,
    // and is_2xx() is false because 502 / 100 is 5.
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().status, c.status);
    EXPECT_EQ(outcome.value().json.has_value(), c.json) << c.body;
    EXPECT_EQ(outcome.value().is_2xx(), c.status / 100 == 2);
  }
  auto unreachable = send_companion_call("http://127.0.0.1:1", wake_up_call());
  ASSERT_FALSE(unreachable.ok());
  EXPECT_EQ(unreachable.error().kind, net::TransportErrorKind::connect);
}

}  // namespace
}  // namespace brisvane::account
