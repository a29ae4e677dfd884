// The Riot stand-in itself: key checks, case-insensitive Riot IDs, the rate limits when asked
// for, the failure and delay switches, and HTTPS with a test CA.
#include "riot_sim.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/http_client.hpp"
#include "riot/riot_web.hpp"

namespace brisvane::riotsim {
namespace {

using Json = nlohmann::json;

// One player on euw1, one valid key and one expired key. The id list names two matches but just
// EUW1_1 has data, so listing ids and fetching a match can be checked apart.
Json data() {
  return {{"keys", {{"valid", {"K"}}, {"expired", {"OLD"}}}},
          {"players",
           {{{"puuid", "P1"},
             {"gameName", "Lumière"},
             {"tagLine", "EUW"},
             {"platform", "euw1"},
             {"leagues", Json::array()},
             {"matchIds", {"EUW1_2", "EUW1_1"}}}}},
          {"matches", {{"EUW1_1", {{"info", {{"queueId", 420}}}}}}}};
}

net::HttpClient client(net::ClientOptions options = {}) {
  return *net::HttpClient::create(options);
}

// Returns -1 when no HTTP answer arrived, which cannot be mistaken for a status.
long status_of(net::HttpClient& http, const std::string& url, const std::string& key) {
  auto outcome = http.get(url, {{"X-Riot-Token", key}});
  return outcome ? outcome.value().status : -1;
}

// Runs every case through one client, so the connection count at the end also covers the refused
// requests.
TEST(RiotSim, ChecksKeysAndFindsRiotIdsWhateverTheirCase) {
  RiotSim sim(data());
  sim.start();
  auto http = client();
  const std::string t = sim.url_template();
  struct Case {
    std::string url, key;
    long status;
  };
  // An expired key gives 403, an unknown or empty one 401. The name check includes a letter
  // outside ASCII, "È" against "è". P1 exists on euw1 but not on na1, so the platform in the
  // address matters, and asking for 101 ids is refused with 400.
  const Case cases[] = {
      {riot::account_url(t, "europe", "LUMIÈRE", "euw"), "K", 200},
      {riot::account_url(t, "europe", "Lumière", "EUW"), "OLD", 403},
      {riot::account_url(t, "europe", "Lumière", "EUW"), "WRONG", 401},
      {riot::account_url(t, "europe", "Lumière", "EUW"), "", 401},
      {riot::account_url(t, "europe", "Nobody", "EUW"), "K", 404},
      {riot::summoner_url(t, "euw1", "P1"), "K", 200},
      {riot::summoner_url(t, "na1", "P1"), "K", 404},
      {riot::ranked_match_ids_url(t, "europe", "P1"), "K", 200},
      {riot::riot_origin(t, "europe") + "/lol/match/v5/matches/by-puuid/P1/ids?count=101", "K",
       400},
      {riot::match_url(t, "europe", "EUW1_1"), "K", 200},
      {riot::match_url(t, "europe", "EUW1_9"), "K", 404},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(http, c.url, c.key), c.status) << c.url;
  // The ids come back in the order they were given, not sorted.
  auto ids = http.get(riot::ranked_match_ids_url(t, "europe", "P1"), {{"X-Riot-Token", "K"}});
  EXPECT_EQ(Json::parse(ids.value().body), Json::parse(R"(["EUW1_2", "EUW1_1"])"));
  // Eleven cases and the id list make twelve requests on one connection, so error answers must
  // leave it open for reuse.
  EXPECT_EQ(sim.connections_seen(), 1u);
}

TEST(RiotSim, RateLimitsOnlyWhenAskedFor) {
  RiotSim sim(data());
  sim.start();
  auto http = client();
  const std::string url = riot::summoner_url(sim.url_template(), "euw1", "P1");
  // 25 quick requests would pass the limit of 20 a second, which shows that limits are off at the
  // start.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(status_of(http, url, "K"), 200) << i;

  // 20 a second and 100 in two minutes: at least 20 answer before the first refusal, and the
  // 101st is refused at the latest, however slowly a loaded machine sends them.
  sim.set_rate_limits(true);
  int answered = 0;
  std::optional<net::Response> limited;
  // Sends at most 101 requests. If all were answered, limited would stay empty and the assertion
  // after the loop would fail.
  while (answered <= 100) {
    auto response = http.get(url, {{"X-Riot-Token", "K"}});
    ASSERT_TRUE(response);
    if (response.value().status != 200) {
      limited = response.value();
      break;
    }
    ++answered;
  }
  ASSERT_TRUE(limited);
  EXPECT_GE(answered, 20);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(limited->headers["x-app-rate-limit"], "20:1,100:120");
  // Refused by the one-second window unless the two-minute one ran out first.
  const std::string retry_after = limited->headers["retry-after"];
  // With fewer than 100 answers the two-minute allowance is not used up, so the wait must be the
  // one second of the short window.
  if (answered < 100) {
    EXPECT_EQ(retry_after, "1");
  } else {
    EXPECT_TRUE(retry_after == "1" || retry_after == "120") << retry_after;
  }
}

TEST(RiotSim, FailsAndSlowsDownWhenTold) {
  RiotSim sim(data());
  sim.start();
  auto http = client();
  const std::string url = riot::summoner_url(sim.url_template(), "euw1", "P1");
  sim.set_fail_status(503);
  EXPECT_EQ(status_of(http, url, "K"), 503);
  // The forced status is cleared first, so the failure below comes from the delay alone.
  sim.set_fail_status(0);
  sim.set_delay(std::chrono::milliseconds(1500));
  net::ClientOptions short_limit;
  // 300 ms against a delay of 1500 ms leaves a wide margin. The limit is set when a client is
  // created, hence the second client.
  short_limit.total_timeout = std::chrono::milliseconds(300);
  auto impatient = client(short_limit);
  auto outcome = impatient.get(url, {{"X-Riot-Token", "K"}});
  ASSERT_FALSE(outcome);
  // A timeout is a transport error without any status, unlike the 503 above.
  EXPECT_EQ(outcome.error().kind, net::TransportErrorKind::timeout);
}

TEST(RiotSim, ServesHttpsWithATestCa) {
  auto certs = testcert::mint_loopback_certs();
  RiotSim sim(data(), {}, certs);
  sim.start();
  // rfind with position 0 tests whether the address begins with this text.
  ASSERT_EQ(sim.url_template().rfind("https://127.0.0.1:", 0), 0u);
  net::ClientOptions options;
  options.trust = net::Trust::pinned_root;
  options.pinned_root_pem = certs.ca_cert_pem;
  auto http = client(options);
  EXPECT_EQ(status_of(http, riot::summoner_url(sim.url_template(), "euw1", "P1"), "K"), 200);
}

}  // namespace
}  // namespace brisvane::riotsim
