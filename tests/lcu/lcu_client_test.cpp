#include "lcu/lcu_client.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>

#include "lcu/debug_champ_select.hpp"
#include "lcu/lcu_connector.hpp"
#include "net/loopback_server.hpp"
#include "testcert/test_cert.hpp"
#include "util/base64.hpp"

namespace brisvane::lcu {
namespace {

constexpr const char* kToken = "s3cr3t-Token_x";
constexpr const char* kNoDelegate =
    R"({"errorCode":"RPC_ERROR","httpStatus":404,"implementationDetails":{},"message":"No active delegate"})";

struct Received {
  std::string method;
  std::string target;
  std::string body;
  std::string content_type;
  std::string authorization;
};

struct Answer {
  int status = 200;
  std::string body;
};

// A League client stand-in: HTTPS on loopback with a throwaway CA, answers set per method and
// path, a 404 with the client's error object for everything else, and a log of what arrived.
class LcuClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = new testcert::CertBundle(testcert::mint_loopback_certs());
  }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }

  void SetUp() override {
    server_ =
        std::make_unique<testing::LoopbackServer>(certs_->leaf_cert_pem, certs_->leaf_key_pem);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      received_.push_back({req.method, req.target, req.body, req.get_header_value("Content-Type"),
                           req.get_header_value("Authorization")});
      const auto it = answers_.find(req.method + " " + req.path);
      const Answer answer = it != answers_.end() ? it->second : Answer{404, kNoDelegate};
      res.status = answer.status;
      if (!answer.body.empty()) res.set_content(answer.body, "application/json");
    };
    auto& s = server_->server();
    s.Get(".*", handle);
    s.Post(".*", handle);
    s.Patch(".*", handle);
    s.Delete(".*", handle);
    server_->start();
  }

  void answer(const std::string& method, const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[method + " " + path] = std::move(a);
  }

  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  LcuCredentials credentials(int port) const {
    return {static_cast<std::uint16_t>(port), util::base64_encode(std::string("riot:") + kToken)};
  }

  LcuClient client(LcuTimeouts timeouts = {}) {
    auto c = LcuClient::create(credentials(server_->port()), certs_->ca_cert_pem, timeouts);
    EXPECT_TRUE(c.has_value());
    return std::move(*c);
  }

  LcuConnector connector_for(std::optional<std::string> command_lines) {
    return LcuConnector(platform::fixed_command_line_source(std::move(command_lines)),
                        certs_->ca_cert_pem);
  }

  std::string client_command_line() const {
    return "LeagueClientUx.exe --riotclient-app-port=1 --app-port=" +
           std::to_string(server_->port()) + " --remoting-auth-token=" + kToken + "\n";
  }

  static testcert::CertBundle* certs_;
  std::unique_ptr<testing::LoopbackServer> server_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Received> received_;
};

testcert::CertBundle* LcuClientTest::certs_ = nullptr;

TEST_F(LcuClientTest, BuildsTheBaseAddressAndAuthorization) {
  auto lcu = client();
  EXPECT_EQ(lcu.base_url(), "https://127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(lcu.authorization(), "Basic cmlvdDpzM2NyM3QtVG9rZW5feA==");
}

TEST_F(LcuClientTest, GetParsesTheBodyWhateverTheStatus) {
  struct Case {
    const char* name;
    Answer answer;
    std::optional<Json> want;
  };
  const Case cases[] = {
      {"an error status with the client's error object",
       {404, kNoDelegate},
       Json::parse(kNoDelegate)},
      {"a bare JSON string", {200, R"("ChampSelect")"}, Json("ChampSelect")},
      {"a server error with a JSON body",
       {500, R"({"message":"boom"})"},
       Json{{"message", "boom"}}},
      {"a body that is not JSON", {200, "<html>oops</html>"}, std::nullopt},
      {"a truncated body", {200, R"({"phase": "Lob)"}, std::nullopt},
      {"no body", {204, ""}, std::nullopt},
      {"a deeply nested body",
       {200, std::string(200000, '[') + std::string(200000, ']')},
       std::nullopt},
  };
  auto lcu = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("GET", "/probe", c.answer);
    EXPECT_EQ(lcu.get_json("/probe"), c.want);
    const auto fetched = lcu.fetch_json("/probe");
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(fetched.value(), c.want);
  }
}

TEST_F(LcuClientTest, PostAndPatchSucceedExactlyForTwoHundreds) {
  const std::pair<int, bool> cases[] = {{200, true},  {204, true},  {299, true},  {300, false},
                                        {304, false}, {400, false}, {404, false}, {500, false}};
  auto lcu = client();
  for (const auto& [status, want] : cases) {
    SCOPED_TRACE(status);
    answer("POST", "/x", {status, ""});
    answer("PATCH", "/x", {status, status == 204 ? "" : R"({"message":"long"})"});
    EXPECT_EQ(lcu.post_json("/x", Json::object()), want);
    EXPECT_EQ(lcu.patch_json("/x", Json::object()), want);
    // The engine tells a refusal from success by the status itself. (A 304 carries no body, so
    // the one above leaves the connection out of step for the next exchange.)
    if (status == 304) continue;
    answer("PATCH", "/lol-champ-select/v1/session/actions/1",
           {status, status == 204 ? "" : R"({"message":"long"})"});
    EXPECT_EQ(lcu.patch_action_status(1, 2, true), status);
  }
}

TEST_F(LcuClientTest, OperationsUseTheirMethodsPathsAndBodies) {
  struct Case {
    const char* name;
    std::function<void(LcuClient&)> call;
    const char* method;
    std::string target;
    const char* body;  // exact text sent, empty for none
  };
  const Case cases[] = {
      {"phase", [](LcuClient& c) { c.get_gameflow_phase(); }, "GET",
       "/lol-gameflow/v1/gameflow-phase", ""},
      {"accept", [](LcuClient& c) { c.accept_ready_check(); }, "POST",
       "/lol-matchmaking/v1/ready-check/accept", "{}"},
      {"lobby", [](LcuClient& c) { c.get_lobby(); }, "GET", "/lol-lobby/v2/lobby", ""},
      {"create lobby", [](LcuClient& c) { c.create_lobby(420); }, "POST", "/lol-lobby/v2/lobby",
       R"({"queueId":420})"},
      {"create lobby with a negative queue", [](LcuClient& c) { c.create_lobby(-1); }, "POST",
       "/lol-lobby/v2/lobby", R"({"queueId":-1})"},
      {"start search", [](LcuClient& c) { c.start_search(); }, "POST",
       "/lol-lobby/v2/lobby/matchmaking/search", "{}"},
      {"cancel search", [](LcuClient& c) { c.cancel_search(); }, "DELETE",
       "/lol-lobby/v2/lobby/matchmaking/search", ""},
      {"search", [](LcuClient& c) { c.get_search(); }, "GET",
       "/lol-lobby/v2/lobby/matchmaking/search", ""},
      {"play again", [](LcuClient& c) { c.play_again(); }, "POST", "/lol-lobby/v2/play-again",
       "{}"},
      {"session", [](LcuClient& c) { c.get_champ_select_session(); }, "GET",
       "/lol-champ-select/v1/session", ""},
      {"hover", [](LcuClient& c) { c.patch_action(7, 103, false); }, "PATCH",
       "/lol-champ-select/v1/session/actions/7", R"({"championId":103,"completed":false})"},
      {"lock", [](LcuClient& c) { c.patch_action(7, 103, true); }, "PATCH",
       "/lol-champ-select/v1/session/actions/7", R"({"championId":103,"completed":true})"},
      {"large action id", [](LcuClient& c) { c.patch_action(9007199254740993, -1, true); }, "PATCH",
       "/lol-champ-select/v1/session/actions/9007199254740993",
       R"({"championId":-1,"completed":true})"},
      {"lock with its status", [](LcuClient& c) { c.patch_action_status(7, 103, true); }, "PATCH",
       "/lol-champ-select/v1/session/actions/7", R"({"championId":103,"completed":true})"},
      {"pickable champions", [](LcuClient& c) { c.get_pickable_champion_ids(); }, "GET",
       "/lol-champ-select/v1/pickable-champion-ids", ""},
      {"bannable champions", [](LcuClient& c) { c.get_bannable_champion_ids(); }, "GET",
       "/lol-champ-select/v1/bannable-champion-ids", ""},
      {"champion summary", [](LcuClient& c) { c.get_champion_summary(); }, "GET",
       "/lol-game-data/assets/v1/champion-summary.json", ""},
      {"summoner", [](LcuClient& c) { c.get_current_summoner(); }, "GET",
       "/lol-summoner/v1/current-summoner", ""},
      {"ranked", [](LcuClient& c) { c.get_ranked_stats(); }, "GET",
       "/lol-ranked/v1/current-ranked-stats", ""},
      {"region", [](LcuClient& c) { c.get_region_locale(); }, "GET", "/riotclient/region-locale",
       ""},
      {"match history", [](LcuClient& c) { c.get_match_history("a1b2-c3"); }, "GET",
       "/lol-match-history/v1/products/lol/a1b2-c3/matches?begIndex=0&endIndex=19", ""},
      {"match history with an empty puuid", [](LcuClient& c) { c.get_match_history(""); }, "GET",
       "/lol-match-history/v1/products/lol//matches?begIndex=0&endIndex=19", ""},
      {"queues", [](LcuClient& c) { c.get_game_queues(); }, "GET", "/lol-game-queues/v1/queues",
       ""},
      {"notifications", [](LcuClient& c) { c.get_notifications(); }, "GET",
       "/lol-notifications/v1/notifications", ""},
  };
  auto lcu = client();
  const std::string authorization = lcu.authorization();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = received().size();
    c.call(lcu);
    const auto log = received();
    ASSERT_EQ(log.size(), before + 1);
    const Received& got = log.back();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.content_type, std::string(c.body).empty() ? "" : "application/json");
    EXPECT_EQ(got.authorization, authorization);
  }
  // One TLS connection carried the whole catalogue.
  EXPECT_EQ(lcu.connections_opened(), 1);
}

TEST_F(LcuClientTest, ChampionSummaryIsTheArrayEntries) {
  auto lcu = client();
  answer("GET", paths::kChampionSummary,
         {200, R"([{"id":-1,"name":"None"},{"id":266,"name":"Aatrox"}])"});
  const auto entries = lcu.get_champion_summary();
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ(util::text_field((*entries)[1], "name"), "Aatrox");

  for (const char* not_array : {R"({"id":1})", "not json"}) {
    SCOPED_TRACE(not_array);
    answer("GET", paths::kChampionSummary, {200, not_array});
    EXPECT_EQ(lcu.get_champion_summary(), std::nullopt);
  }
}

TEST_F(LcuClientTest, TransportFailuresAreAbsentOrFalse) {
  auto dead = LcuClient::create(credentials(testing::closed_loopback_port()), certs_->ca_cert_pem);
  ASSERT_TRUE(dead.has_value());
  EXPECT_EQ(dead->get_json(paths::kLobby), std::nullopt);
  const auto fetched = dead->fetch_json(paths::kLobby);
  ASSERT_FALSE(fetched.ok());
  EXPECT_EQ(fetched.error().kind, net::TransportErrorKind::connect);
  EXPECT_FALSE(dead->accept_ready_check());
  EXPECT_FALSE(dead->patch_action(1, 2, true));
  // No answer at all is told apart from a refusal.
  EXPECT_EQ(dead->patch_action_status(1, 2, true), std::nullopt);
  dead->cancel_search();

  // The same server under a CA that is not the pinned one: the exchange never completes.
  const std::string other_ca = testcert::mint_loopback_certs().ca_cert_pem;
  auto untrusting = LcuClient::create(credentials(server_->port()), other_ca);
  ASSERT_TRUE(untrusting.has_value());
  answer("POST", "/x", {204, ""});
  EXPECT_FALSE(untrusting->post_json("/x", Json::object()));
  EXPECT_EQ(untrusting->fetch_json("/x").error().kind, net::TransportErrorKind::other);
  EXPECT_TRUE(received().empty());
}

TEST_F(LcuClientTest, AClientThatNeverAnswersTimesOut) {
  testing::SilentListener silent;
  auto lcu = LcuClient::create(credentials(silent.port()), certs_->ca_cert_pem,
                               {std::chrono::milliseconds(500), std::chrono::milliseconds(300)});
  ASSERT_TRUE(lcu.has_value());
  const auto fetched = lcu->fetch_json(paths::kGameflowPhase);
  ASSERT_FALSE(fetched.ok());
  EXPECT_EQ(fetched.error().kind, net::TransportErrorKind::timeout);
}

TEST_F(LcuClientTest, DebugChampSelectReportsEachOutcome) {
  // Not found: no command lines, or none with the keys.
  for (const auto& lines : {std::optional<std::string>(), std::optional<std::string>(""),
                            std::optional<std::string>("explorer.exe --app-port=1")}) {
    const auto outcome = debug_champ_select(connector_for(lines));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "LCU not found");
  }

  // Not in champion select: the client's own error object comes back as text.
  auto outcome = debug_champ_select(connector_for(client_command_line()));
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome.value(), kNoDelegate);

  // In champion select: the session as compact JSON.
  answer("GET", paths::kChampSelectSession,
         {200, R"({ "localPlayerCellId" : 3, "actions" : [] })"});
  outcome = debug_champ_select(connector_for(client_command_line()));
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome.value(), R"({"actions":[],"localPlayerCellId":3})");

  // Found but no usable answer.
  answer("GET", paths::kChampSelectSession, {200, "Service Unavailable"});
  outcome = debug_champ_select(connector_for(client_command_line()));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "No champ select session");
}

}  // namespace
}  // namespace brisvane::lcu
